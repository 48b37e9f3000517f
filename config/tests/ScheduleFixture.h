#pragma once

#include "download/tests/plans/DownloadFixture.h"

namespace gv::config::test {

// The data module on the seeded tables, two controllers and a recording
// send-data run.
class ScheduleTest : public download::test::DownloadTest {
protected:
    void SetUp() override
    {
        download::test::DownloadTest::SetUp();
        if (IsSkipped())
            return;
        addController("FRONT", "0", "3", "0");
        addController("BACK", "1", "12", "0");
    }

    // The payload of each sent line (after the 16-character prefix).
    static QStringList payloads(const download::SendJob& job)
    {
        QStringList out;
        for (const QString& l : job.lines)
            out << l.mid(16);
        return out;
    }
};

}  // namespace gv::config::test
