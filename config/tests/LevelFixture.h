#pragma once

#include "download/tests/plans/DownloadFixture.h"

namespace gv::config::test {

// Two controllers (bus 0 address 3, and a lift controller at bus 1 address 2)
// with doors 0, 3 and 4 each, and a recording send-data run.
class LevelTest : public download::test::DownloadTest {
protected:
    void SetUp() override
    {
        download::test::DownloadTest::SetUp();
        if (IsSkipped())
            return;
        addController("FRONT", "0", "3", "0");
        addController("LIFT", "1", "2", "A");
        for (const char* door : {"0", "3", "4"}) {
            addDoor(QStringLiteral("FRONT-") + door, "0", "3", door);
            addDoor(QStringLiteral("LIFT-") + door, "1", "2", door);
        }
    }

    static QStringList allLines(const std::vector<download::SendJob>& jobs)
    {
        QStringList out;
        for (const download::SendJob& j : jobs)
            out += j.lines;
        return out;
    }
};

}  // namespace gv::config::test
