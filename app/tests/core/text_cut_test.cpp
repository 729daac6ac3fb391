// Byte cuts on character boundaries.
#include "app/core/text_cut.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

TEST(TextCut, EightByteCutsKeepWholeCharacters) {
    // The limit counts bytes, not letters. "Fernand" followed by a two-byte letter is 9 bytes with
    // the letter on bytes 8 and 9, so it is dropped whole and 7 remain. "Ana" with three-byte
    // characters keeps one, giving 6 bytes, as a second would end at byte 9.
    struct Case {
        const char* what;
        const char* text;
        const char* cut;
    } cases[] = {
        {"shorter", "Ana", "Ana"},
        {"exactly 8 bytes", "Fernanda", "Fernanda"},
        {"9 bytes loses its last byte", "Guadalupe", "Guadalup"},
        {"accent inside, 8 bytes", "Jos\xC3\xA9Luis", "Jos\xC3\xA9Lui"},
        {"two-byte letter across the cut", "Mar\xC3\xADsol\xC3\xB1", "Mar\xC3\xADsol"},
        {"two-byte letter at bytes 8 and 9", "Fernand\xC3\xA1", "Fernand"},
        {"three-byte character across the cut", "Ana\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "Ana\xE2\x82\xAC"},
        {"four-byte character across the cut", "Luz\xF0\x9F\x8D\xAA\xF0\x9F\x8D\xAA", "Luz\xF0\x9F\x8D\xAA"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cutUtf8(c.text, 8), c.cut);
    }
}

} // namespace
} // namespace plinkora
