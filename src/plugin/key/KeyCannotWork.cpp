#include "plugin/key/KeyCannotWork.h"

#include "plugin/key/runs/KeyFeedback.h"
#include "support/Log.h"

void ReportKeyCannotWork(KeyFeedback& feedback, const std::string& context, const std::string& why) {
    LogError(why);
    feedback.ShowAlert(context);
}
