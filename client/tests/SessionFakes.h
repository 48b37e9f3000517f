/*
 * Fakes and a fixture for client log-in and log-out tests. FakeLink acts as both the link provider
 * and the link. It keeps each address, log-on and command as text and answers with preset replies,
 * which default to a successful "Connected". ScriptedDialog and ScriptedPassword play back queued
 * or fixed user input and count or keep every request. SessionTest builds an embedded database in
 * a temporary folder, adds the tables and seed rows, then two operators and one menu group. Only
 * after that does it create the TGardovaDB, so the module opens a database that already holds
 * them.
 */
#pragma once

#include "client/GardovaDB.h"
#include "client/LoginSequence.h"
#include "client/LogoutSequence.h"
#include "client/ServerLink.h"
#include "common/db/DataSourceRegistry.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <deque>

namespace gv::client::test {

// A server link that answers as told and remembers what it was asked.
class FakeLink final : public IServerLinks, public IServerLink {
public:
    IServerLink& linkTo(const QString& address) override
    {
        addresses << address;
        // Every address is given the same fake, so the recorded addresses show which server was
        // asked for.
        return *this;
    }
    link::CommandReply logOn(const QString& userId, const QString& password) override
    {
        logOns << userId + u'/' + password;
        return logOnReply;
    }
    link::CommandReply sendCommand(const QString& code, const QString& data, bool wait) override
    {
        // A command is kept as code, then "(wait)" if it waits for the reply, then data. For
        // example, code C with data D that waits is kept as "C(wait)D".
        commands << code + (wait ? QStringLiteral("(wait)") : QString()) + data;
        return commandReply;
    }
    void answerLogOn(const QString& text)
    {
        // The first field is true only for exactly "Connected", the text is kept as given, and the
        // last field is false only for an empty text.
        logOnReply = {text == u"Connected", text, !text.isEmpty()};
    }

    QStringList addresses, logOns, commands;
    link::CommandReply logOnReply{true, QStringLiteral("Connected"), true};
    link::CommandReply commandReply{true, QStringLiteral("Connected"), true};
};

// A log-in dialog that gives the scripted answers (then cancels) and keeps
// every request.
class ScriptedDialog final : public ILoginDialog {
public:
    std::optional<LoginEntry> ask(const LoginDialogRequest& request) override
    {
        requests.push_back(request);
        // Once the queue is empty each ask returns nullopt, which the sequence sees as a cancel; a
        // queued nullopt cancels at that point too.
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::optional<LoginEntry>> answers;
    std::vector<LoginDialogRequest> requests;
};

class ScriptedPassword final : public IPasswordEntry {
public:
    std::optional<QString> ask() override
    {
        // Counts every request, whether or not an answer is set.
        ++asked;
        return answer;
    }
    std::optional<QString> answer;
    int asked = 0;
};

// Uses the minimum iteration count, so hashing passwords in tests stays quick.
inline constexpr db::PasswordPolicy kQuickPolicy{false, db::PasswordPolicy::kMinIterations};

// A program folder whose embedded database has the shared tables, the seed
// rows, operator Anna in group "05" and operator Bo in a group that is missing.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The "GvcsClient" data source is looked up inside this test's folder, so every test gets
        // its own database.
        db::Database d(db::DataSourceRegistry(folder.path()).resolve(QStringLiteral("GvcsClient")));
        db::createMissingTables(d);
        db::seedEmptyTables(d);
        const auto exec = [&](const QString& sql, const QStringList& values) {
            db::Query q(d, sql);
            for (int i = 0; i < values.size(); ++i)
                q.bind(i, values[i]);
            q.execute();
        };
        const QString user = QStringLiteral(
            "INSERT INTO CSUSERCS (T_USERID, T_USERN, T_PASS, T_REMOTE, T_CHGPIN, T_MENU) VALUES (?, ?, ?, ?, ?, ?)");
        // Anna's T_MENU is stored as "5" while the group row is named "05". Bo's "09" has no
        // CMENUCS row.
        exec(user, {"Anna", "Anna Operator", "pw", "Y", "Y", "5"});
        exec(user, {"Bo", "Bo Guest", "bo", "Y", "N", "09"});
        exec(QStringLiteral(
                 "INSERT INTO CMENUCS (T_NAME, T_DESC, T_MENU1, T_MENU4, T_SUBMENU1) VALUES (?, ?, ?, ?, ?)"),
             {"05", "Operators", "YYN", "NNNNN", "YN"});
        // The module is created only after the rows exist.
        module = std::make_unique<TGardovaDB>(folder.path(), boxes);
    }

    gv::test::TempDir folder;
    gv::test::RecordingMessageBoxes boxes;
    std::unique_ptr<TGardovaDB> module;
    FakeLink link;
    ScriptedDialog dialog;
};

}  // namespace gv::client::test
