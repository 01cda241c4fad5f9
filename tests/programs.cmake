# Every test program's labels beyond its first folder's, and what else it
# needs. Labels: "online", "sound", "movie" pick a kind of test (ctest -L);
# "program", the tests start the whole program; "tsan", the program's tests
# also run in the ThreadSanitizer build; "fullstacks", LeakSanitizer's full
# unwinder; "Stress", left out of the default run.
#   qz_test_program(<program> [LABELS ...] [FILES <test files under tests/>]
#                   [RESOURCE_LOCK <lock>] [RUN_SERIAL] [TIMEOUT <s>])
# The whole program's runs and the window tests type into their windows
# through the display's keyboard focus, so two at once would take each
# other's keys: they share the lock program_window. Two whole programs
# measure their round trips in frames, so the two-player demo runs alone.
# Tests run at most 90 s unless their entry gives a TIMEOUT: the whole
# program's runs and online matches wait on other processes.

qz_test_program(test_platform LABELS tsan RESOURCE_LOCK program_window
  FILES platform/backend_slot/test_backend_slot.cpp platform/input/test_input_sdl.cpp
    platform/instance/test_instance_flock.cpp platform/settings/test_settings_env.cpp
    platform/window/test_message_queue.cpp platform/window/test_vk_map.cpp
    platform/window/test_window_sdl.cpp platform/window/test_window_sdl_events.cpp)
qz_test_program(test_platform_movie LABELS movie tsan)
qz_test_program(test_platform_online LABELS online tsan TIMEOUT 300
  FILES platform/online/test_online_loopback.cpp platform/online/redis/test_online_datagram.cpp
    platform/online/redis/test_online_offline.cpp platform/online/redis/test_online_registry.cpp)
qz_test_program(test_platform_online_redis LABELS online tsan TIMEOUT 300)
qz_test_program(test_proj_demo_online LABELS online program RESOURCE_LOCK program_window
  RUN_SERIAL TIMEOUT 300)
qz_test_program(test_proj_demo_online_succession LABELS online program
  RESOURCE_LOCK program_window RUN_SERIAL TIMEOUT 300
  FILES proj/demo_online/test_demo_online_succession.cpp)
qz_test_program(test_proj_demo_online_cheat LABELS online program
  RESOURCE_LOCK program_window RUN_SERIAL TIMEOUT 300
  FILES proj/demo_online/test_demo_online_cheat.cpp)
qz_test_program(test_proj_lobby LABELS online TIMEOUT 300)
qz_test_program(test_proj_lobby_e2e LABELS online TIMEOUT 300)
qz_test_program(test_proj_network_lobby LABELS online TIMEOUT 300)
qz_test_program(test_proj_network_match LABELS online TIMEOUT 300)
qz_test_program(test_proj_network_match_stress LABELS online Stress TIMEOUT 300)
qz_test_program(test_proj_network_p2p LABELS online TIMEOUT 300)
qz_test_program(test_proj_online_start LABELS online program TIMEOUT 300)
qz_test_program(test_proj_script_api_movie LABELS movie tsan)
qz_test_program(test_proj_script_host_watchdog LABELS tsan)
qz_test_program(test_proj_script_image_stress LABELS Stress TIMEOUT 600)
qz_test_program(test_proj_smoke LABELS program RESOURCE_LOCK program_window TIMEOUT 300)
qz_test_program(test_proj_smoke_movie LABELS movie program RESOURCE_LOCK program_window
  TIMEOUT 300)
qz_test_program(test_proj_smoke_sound LABELS sound program RESOURCE_LOCK program_window
  TIMEOUT 300)
qz_test_program(test_proj_win LABELS tsan)
qz_test_program(test_qzware_common LABELS tsan)
qz_test_program(test_qzware_depend_win_vho_audio LABELS sound tsan fullstacks
  FILES qzware/depend/win/vho/audio/test_vho_audio_device.cpp
    qzware/depend/win/vho/audio/test_xact_bank_check.cpp
    qzware/depend/win/vho/audio/test_xact_rpc_check.cpp
    qzware/win/sound/test_qz_sound_manager_al.cpp)
qz_test_program(test_qzware_depend_win_vho_lobbies LABELS online TIMEOUT 300
  FILES qzware/depend/win/vho/test_vho_steam_lobbies.cpp)
qz_test_program(test_qzware_depend_win_vho_movie LABELS movie tsan fullstacks
  FILES qzware/depend/win/vho/test_vho_direct_show.cpp)
qz_test_program(test_qzware_depend_win_vho_steam LABELS online tsan TIMEOUT 300
  FILES qzware/depend/win/vho/test_vho_steam.cpp
    qzware/depend/win/vho/test_vho_steam_achievements.cpp
    qzware/depend/win/vho/test_vho_steam_p2p.cpp qzware/depend/win/vho/test_vho_subject.cpp)
qz_test_program(test_qzware_win_app LABELS tsan)
qz_test_program(test_qzware_win_file LABELS tsan)
qz_test_program(test_qzware_win_gl_headless LABELS tsan)
qz_test_program(test_qzware_win_input LABELS tsan)
qz_test_program(test_qzware_win_movie LABELS movie tsan fullstacks)
qz_test_program(test_qzware_win_net LABELS online TIMEOUT 300)
qz_test_program(test_qzware_win_text LABELS tsan)
qz_test_program(test_qzware_win_thread LABELS tsan)
qz_test_program(test_tools_soundbank_writer LABELS sound fullstacks)
