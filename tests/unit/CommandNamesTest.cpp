#include "plugin/key/CommandNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The page's English names, whatever the user's language, beside the
// identifier; what the page does not name stays as it came, made one line.
TEST(CommandNamesTest, NamedAsTheSettingsPageNamesThemBesideTheIdentifier) {
    const struct {
        std::string identifier;
        std::string expected;
    } cases[] = {
        {"MOUSE_CLICK_AT", "Click at a position (MOUSE_CLICK_AT)"},
        {"MOUSE_LEFT_CLICK", "Left click (MOUSE_LEFT_CLICK)"},
        {"MOUSE_X1_CLICK", "Back click (X1) (MOUSE_X1_CLICK)"},
        {"MOUSE_JIGGLE_TOGGLE", "Keep awake on/off (MOUSE_JIGGLE_TOGGLE)"},
        {"MOUSE_SEQUENCE", "Sequence (MOUSE_SEQUENCE)"},
        {"MOUSE_POS_SAVE", "Save position (MOUSE_POS_SAVE)"},
        {"MOUSE_NOT_A_COMMAND", "MOUSE_NOT_A_COMMAND"},
        {"mouse_click_at", "mouse_click_at"},
        {"", ""},
        {"MOUSE_CLICK_AT\n", "MOUSE_CLICK_AT\\x0A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(NameOfCommand(c.identifier), c.expected);
    }
}

}  // namespace
