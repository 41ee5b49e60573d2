#include "support/LogTimestamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace {

TEST(UtcTimestampTest, CalendarDatesAcrossMonthsYearsAndLeapDays) {
    const struct {
        std::int64_t ms;  // since 1970-01-01T00:00:00Z, within what a clock of nanoseconds holds
        std::string expected;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},  // a leap day of a year divisible by 400
        {951868799999, "2000-02-29T23:59:59.999Z"},
        {951868800000, "2000-03-01T00:00:00.000Z"},
        {4107542400000, "2100-03-01T00:00:00.000Z"},  // 2100 has no 29 February
        {1709208000123, "2024-02-29T12:00:00.123Z"},
        {1735689599999, "2024-12-31T23:59:59.999Z"},
        {1796988367045, "2026-12-11T11:26:07.045Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        const auto time = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::milliseconds(c.ms)));
        EXPECT_EQ(UtcTimestamp(time), c.expected);
    }
}

}  // namespace
