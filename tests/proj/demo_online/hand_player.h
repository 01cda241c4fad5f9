// A player with a program of its own making, for the online demo tests: its
// own directory user (player-<account>, PlayerPassword) and presence at a
// socket of the test's own, and datagrams to a host coded under their pair
// key (genuine requests, or game packets it should not send).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_control.h"
#include "platform/online/redis/online_datagram.h"
#include "platform/online/redis/online_directory.h"
#include "platform/online/redis/online_keys.h"
#include "platform/online/redis/online_udp.h"
#include "tests/platform/online/redis/control_answers.h"
#include "tests/platform/online/redis/redis_fixture.h"
#include "tests/support/demo_online_player.h"

namespace demo_online_test {

namespace po = platform::online;

struct HandPlayer {
    static constexpr std::uint32_t kEpoch = 77;
    const int account;
    const std::uint64_t id = po::individual_id(std::uint32_t(account));
    const po::KeyPair keys = po::new_key_pair();
    po::UdpLink socket;
    std::unique_ptr<po::Directory> directory;
    std::uint64_t to = 0;
    po::Registration host;
    po::DatagramKey tx{};
    std::uint32_t sequence = 1;

    explicit HandPlayer(int account) : account(account) {}

    // Logs in, writes its presence and finds the pair key with `hostId`.
    ::testing::AssertionResult Start(const redis_test::RedisServer& redis, std::uint64_t hostId) {
        std::string error;
        if (!socket.open(po::Endpoint{0x7f000001, 0}, &error)) {
            return ::testing::AssertionFailure() << error;
        }
        directory = redis.Client(po::kPlayerUserPrefix + std::to_string(account),
                                 qz_test::PlayerPassword(account));
        const auto found = directory->lookup(hostId);
        po::PairKeys pair;
        if (!found ||
            directory->register_presence(id, socket.local(), kEpoch, keys.public_key, "Mallory",
                                         60000) != po::Directory::PresenceResult::registered ||
            !po::derive_pair_keys(id, keys, hostId, found->key, &pair)) {
            return ::testing::AssertionFailure() << "no presence, or no pair key with the host";
        }
        to = hostId;
        host = *found;
        tx = pair.tx;
        return ::testing::AssertionSuccess();
    }
    // Writes its presence naming `rooms` as the ones it is in.
    bool Name(const std::vector<std::uint64_t>& rooms) {
        return directory->register_presence(id, socket.local(), kEpoch, keys.public_key, "Mallory",
                                            60000, nullptr, nullptr,
                                            &rooms) == po::Directory::PresenceResult::registered;
    }
    void Send(const void* payload, std::size_t size, bool control) {
        std::uint8_t datagram[po::kMaxDatagramSize];
        const std::size_t n =
            po::encode_datagram({id, kEpoch, sequence++, control}, {to, host.epoch}, tx, payload,
                                std::uint32_t(size), datagram, sizeof datagram);
        socket.send(host.endpoint, datagram, n);
    }
    void Request(po::ControlKind kind, std::uint64_t lobby, std::uint32_t word = 0) {
        const auto message = po::encode_control({kind, lobby, word});
        Send(message.data(), message.size(), true);
    }
    // The host's answers so far.
    std::vector<po::ControlMessage> Answers() { return redis_test::ControlAnswers(socket); }
};

}  // namespace demo_online_test
