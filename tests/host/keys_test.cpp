// The DOS key table: modifier columns and the combinations DOS lacked.
#include "host/keys.h"

#include <gtest/gtest.h>

#include "tests/host/key_texts.h"

using namespace host;

namespace {

TEST(DosKeys, ModifierColumnsAndMissingCombinations) {
    EXPECT_EQ(Show({DosKeyText(HOST_KEY_F12, KEYMOD_ALT)}), "0,140");
    EXPECT_EQ(Show({DosKeyText(HOST_KEY_ENTER, KEYMOD_CTRL)}), "10");
    EXPECT_EQ(Show({DosKeyText(HOST_KEY_NONE, 0)}), "");
    EXPECT_EQ(AltScanCode('x'), SCAN_ALT_X);
    EXPECT_EQ(AltScanCode('!'), 0);
    EXPECT_EQ(Show({DosCharKeyText(U'ä', KEYMOD_ALT)}), "132");
}

}  // namespace
