#include "plugin/key/commands/PositionCommands.h"

#include "plugin/key/ActiveMouseCommand.h"
#include "plugin/key/KeyCannotWork.h"
#include "plugin/key/CommandNames.h"
#include "plugin/key/runs/KeyFeedback.h"
#include "plugin/key/commands/KeyPress.h"
#include "plugin/ModifierScope.h"
#include "plugin/SavedPositions.h"
#include "support/Log.h"

#include <optional>
#include <string>

namespace {

constexpr const char* kSaveCommand = "MOUSE_POS_SAVE";

std::string SlotOf(const KeyPress& press) {
    const std::optional<std::string> slot = ParseSlotSetting(press.active.slot);
    if (!slot) {
        throw KeyCannotWork("No slot \"" + EscapeControlCharacters(press.active.slot) + "\": " +
                            NameOfCommand(press.active.commandName) + " does nothing");
    }
    return *slot;
}

}  // namespace

void SavePosition(const KeyPress& press, platform::MouseButton) {
    const std::string slot = SlotOf(press);
    platform::Point position;
    if (!platform::GetCursorPos(position)) {
        press.feedback.ShowAlert(press.context);
        LogError("The system does not tell where the pointer is: " + NameOfCommand(kSaveCommand) + " saves nothing");
        return;
    }
    switch (press.positions.Save(slot, position, press.stop)) {
        case SavedPositions::SaveOutcome::kStored:
            press.feedback.ShowOk(press.context);
            return;
        case SavedPositions::SaveOutcome::kStopped:  // the key or the plugin is going: nobody to tell
            return;
        case SavedPositions::SaveOutcome::kNoAnswer:
            press.feedback.ShowAlert(press.context);
            LogError("The host did not send the plugin's global settings within " +
                     std::to_string(SavedPositions::kFirstAnswerWaitMs) + " ms: " + NameOfCommand(kSaveCommand) +
                     " saves nothing rather than overwrite them");
            return;
        case SavedPositions::SaveOutcome::kUnreadable:
            press.feedback.ShowAlert(press.context);
            LogError("The host's global settings could not be read: " + NameOfCommand(kSaveCommand) +
                     " saves nothing rather than overwrite them");
            return;
    }
}

void RestorePosition(const KeyPress& press, platform::MouseButton) {
    const std::optional<platform::Point> position = press.positions.Slot(SlotOf(press));
    if (!position) {
        press.feedback.ShowAlert(press.context);
        return;
    }
    InjectWithModifiers(press.active.modifiers, {platform::InputEvent::MoveTo(position->x, position->y)});
}
