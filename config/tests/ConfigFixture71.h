#pragma once

#include "config/ControllerNotices.h"
#include "download/tests/plans/DownloadFixture.h"

namespace gv::config::test {

// Counts the notices to the server.
class RecordingControllerNotices final : public IControllerNotices {
public:
    void controllersChanged() override { ++controllers; }
    void doorsChanged() override { ++doors; }
    int controllers = 0;
    int doors = 0;
};

// The data module on both engines with a recording send-data run.
class ConfigTest : public download::test::DownloadTest {
protected:
    QString stored(client::ClientTable id, const QString& key, const QString& column)
    {
        db::Table& t = module->table(id);
        return t.findKey({key}) ? t.fieldText(column) : QStringLiteral("<missing>");
    }
    QString lastError() const
    {
        for (auto it = boxes.shown().rbegin(); it != boxes.shown().rend(); ++it)
            if (it->kind == MessageKind::Error)
                return it->text;
        return {};
    }

    RecordingControllerNotices notices;
};

}  // namespace gv::config::test
