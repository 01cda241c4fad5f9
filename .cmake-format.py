# cmake-lint's settings (scripts/check-scripts.sh runs it on every CMake file).
with section("format"):
    # As wide as the C++ code's lines.
    line_width = 100
    tab_size = 2

with section("lint"):
    # C0113: a COMMENT is optional; the targets that only gather outputs have
    # nothing to say, and the commands that write something name it.
    disabled_codes = ["C0113"]
    # Directory variables: QZ_ upper case when other files read them, lower
    # case when only the file that sets them does.
    private_var_pattern = "_?[a-z][0-9a-z_]+"
    internal_var_pattern = "[A-Z][0-9A-Z_]+"
