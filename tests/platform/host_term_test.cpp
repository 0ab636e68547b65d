// The terminal front end's key decoding: what each sequence a terminal sends becomes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform_test.h"

std::ostream& operator<<(std::ostream& o, const pc_termkey& k) {
  return o << "{" << k.mods << ", 0x" << std::hex << k.code << ", 0x" << k.bios << std::dec << "}";
}

namespace {

struct KeyCase {
  const char* name;
  std::string bytes;
  bool tty;
  std::vector<pc_termkey> keys;
};

std::ostream& operator<<(std::ostream& o, const KeyCase& c) { return o << c.name; }

class TermKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TermKeys, Decode) { EXPECT_EQ(pc_term_keys(GetParam().bytes, GetParam().tty), GetParam().keys); }

constexpr int S = 1, A = 2, C = 4;

INSTANTIATE_TEST_SUITE_P(
    Sequences, TermKeys,
    ::testing::Values(
        // Function keys: SS3 and rxvt forms for F1-F4, the '~' forms for all.
        KeyCase{"f1_ss3", "\x1bOP", true, {{0, 0x3B, 0}}},
        KeyCase{"f2_ss3", "\x1bOQ", true, {{0, 0x3C, 0}}},
        KeyCase{"f3_ss3", "\x1bOR", true, {{0, 0x3D, 0}}},
        KeyCase{"f4_ss3", "\x1bOS", true, {{0, 0x3E, 0}}},
        KeyCase{"f1_f4_tilde", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", true,
                {{0, 0x3B, 0}, {0, 0x3C, 0}, {0, 0x3D, 0}, {0, 0x3E, 0}}},
        KeyCase{"f1_f5_linux_console", "\x1b[[A\x1b[[E", true, {{0, 0x3B, 0}, {0, 0x3F, 0}}},
        KeyCase{"f5_f10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", true,
                {{0, 0x3F, 0}, {0, 0x40, 0}, {0, 0x41, 0}, {0, 0x42, 0}, {0, 0x43, 0}, {0, 0x44, 0}}},
        KeyCase{"f11_f12", "\x1b[23~\x1b[24~", true, {{0, 0x57, 0}, {0, 0x58, 0}}},
        KeyCase{"shift_f12", "\x1b[24;2~", true, {{S, 0x58, 0}}},
        KeyCase{"ctrl_alt_f12", "\x1b[24;7~", true, {{A | C, 0x58, 0}}},
        KeyCase{"ctrl_f1", "\x1b[1;5P", true, {{C, 0x3B, 0}}},
        // The editing keys.
        KeyCase{"insert_delete", "\x1b[2~\x1b[3~", true, {{0, 0x52, 0}, {0, 0x53, 0}}},
        KeyCase{"page_up_down", "\x1b[5~\x1b[6~", true, {{0, 0x49, 0}, {0, 0x51, 0}}},
        KeyCase{"home_end_vt", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", true,
                {{0, 0x47, 0}, {0, 0x4F, 0}, {0, 0x47, 0}, {0, 0x4F, 0}}},
        KeyCase{"home_end_csi", "\x1b[H\x1b[F", true, {{0, 0x47, 0}, {0, 0x4F, 0}}},
        KeyCase{"home_end_ss3", "\x1bOH\x1bOF", true, {{0, 0x47, 0}, {0, 0x4F, 0}}},
        KeyCase{"shift_delete", "\x1b[3;2~", true, {{S, 0x53, 0}}},
        // Cursor keys, plain, application mode and with modifiers.
        KeyCase{"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", true,
                {{0, 0x48, 0}, {0, 0x50, 0}, {0, 0x4D, 0}, {0, 0x4B, 0}}},
        KeyCase{"arrows_ss3", "\x1bOA\x1bOD", true, {{0, 0x48, 0}, {0, 0x4B, 0}}},
        KeyCase{"shift_up", "\x1b[1;2A", true, {{S, 0x48, 0}}},
        KeyCase{"alt_left", "\x1b[1;3D", true, {{A, 0x4B, 0}}},
        KeyCase{"shift_tab", "\x1b[Z", true, {{S, 0x0F, 0}}},
        // Ctrl and Alt letters.
        KeyCase{"ctrl_a", "\x01", true, {{C, 0x1E, 0x01}}},
        KeyCase{"ctrl_z", "\x1a", true, {{C, 0x2C, 0x1A}}},
        KeyCase{"alt_x", "\x1bx", true, {{A, 0x2D, 0}}},
        KeyCase{"alt_p", "\x1bp", true, {{A, 0x19, 0}}},
        // Keys by code point (CSI u): modifiers held around them; Ctrl+C is no key.
        KeyCase{"csi_u_alt_a", "\x1b[97;3u", true, {{A, 0x1E, 'a'}}},
        KeyCase{"csi_u_ctrl_c", "\x1b[99;5u", true, {}},
        // Plain keys.
        KeyCase{"enter_crlf_once", "\r\n\n", true, {{0, 0x1C, 0x0D}, {0, 0x1C, 0x0D}}},
        KeyCase{"backspace_tab", "\x7f\t", true, {{0, 0x0E, 0x08}, {0, 0x0F, 0x09}}},
        KeyCase{"esc", "\x1b", true, {{0, 0x01, 0x1B}}},
        KeyCase{"shifted_digits", "\"=", true, {{S, 0x03, '"'}, {S, 0x0B, '='}}},
        KeyCase{"backslash_is_alt_plus", "\\", true, {{A, 0x0C, '\\'}}},
        // UTF-8 characters of code page 850: the layout's two keys, and the
        // rest with only their BIOS character.
        KeyCase{"section_sign", "\xc2\xa7", true, {{0, 0x29, 0xF5}}},
        KeyCase{"diaeresis", "\xc2\xa8", true, {{0, 0x1B, 0xF9}}},
        KeyCase{"a_umlaut", "\xc3\xa4", true, {{0, 0, 0x84}}},
        KeyCase{"e_acute", "\xc3\xa9", true, {{0, 0, 0x82}}},
        KeyCase{"sharp_s", "\xc3\x9f", true, {{0, 0, 0xE1}}},
        KeyCase{"box_double", "\xe2\x95\x90", true, {{0, 0, 0xCD}}},
        KeyCase{"euro_not_in_850", "\xe2\x82\xac", true, {}},
        // The terminal's answers are no keys.
        KeyCase{"device_attributes", "\x1b[?62;22c", true, {}},
        KeyCase{"kitty_answer", "\x1b[?0u", true, {}},
        // Piped bytes are plain keys: no escape sequences.
        KeyCase{"piped_escape", "\x1b[A", false, {{0, 0x01, 0x1B}, {0, 0, '['}, {S, 0x1E, 'A'}}}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

}  // namespace
