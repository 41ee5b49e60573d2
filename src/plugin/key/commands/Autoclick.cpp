#include "plugin/key/commands/Autoclick.h"

#include "plugin/ModifierScope.h"
#include "plugin/key/ActiveMouseCommand.h"
#include "plugin/key/KeyCannotWork.h"
#include "plugin/key/CommandNames.h"
#include "plugin/key/commands/PointerCommands.h"
#include "support/Log.h"

#include <algorithm>

AutoclickRate AutoclickRateOf(const ActiveMouseCommand& active) {
    const std::optional<platform::MouseButton> button = ParseButtonSetting(active.button);
    if (!button) {
        throw KeyCannotWork("No button \"" + EscapeControlCharacters(active.button) + "\": " +
                            NameOfCommand(active.commandName) + " does nothing");
    }
    return AutoclickRate{*button, AutoclickPeriodMs(active)};
}

int AutoclickPeriodMs(const ActiveMouseCommand& active) { return std::max(active.pauseMs, kShortestAutoclickPeriodMs); }

void ClickOnce(const ActiveMouseCommand& active) {
    const std::optional<platform::MouseButton> button = ParseButtonSetting(active.button);
    if (!button) return;
    InjectWithModifiers(active.modifiers, {platform::InputEvent::Down(*button), platform::InputEvent::Up(*button)});
}
