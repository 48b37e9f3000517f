/*
 * Checks how a data source name is resolved and how a Database connection behaves. A name without
 * a section in DataSources.ini falls back to one embedded SQLite file in the registry folder. A
 * section chooses the driver, location and credentials, and the engine text chooses the default
 * credentials and how table names are qualified. Resolving warns about default credentials and
 * about a registry that others can read. The Database tests cover the permissions of a new SQLite
 * file, driver messages on failed connects, and refusal of use from another thread.
 */
#include "common/db/DataSourceRegistry.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

#include <optional>

namespace gv::db {
namespace {

TEST(DataSourceRegistry, UnregisteredNameFallsBackToTheSharedEmbeddedFile)
{
    gv::test::TempDir dir;
    DataSourceRegistry reg(dir.path());
    // The folder is empty, so neither name has a registry section.
    const DataSource a = reg.resolve(QStringLiteral("GvcsServer"), QStringLiteral("Interbase"));
    const DataSource b = reg.resolve(QStringLiteral("GvcsClient"), QStringLiteral("Interbase"));
    EXPECT_FALSE(a.registered);
    EXPECT_EQ(a.engine, Engine::SQLite);
    EXPECT_EQ(a.database, dir.file(QStringLiteral("Gardova.db")));
    EXPECT_EQ(a.database, b.database);  // every program of the installation shares it

    // Opening it creates the file; a new user needs no configuration.
    Database db(a);
    // Opening the resolved source is enough to create the file in the folder.
    EXPECT_TRUE(QFile::exists(a.database));
}

TEST(DataSourceRegistry, DbEngineChoosesNamingAndCredentials)
{
    // Each case gives an engine text and the user, password and qualified table name it should
    // yield.
    struct Case {
        const char* dbEngine;
        const char* user;
        const char* password;
        const char* table;
    };
    // Only the first text, matched exactly, selects its own user and the dbo. prefix. Every other
    // text, including an empty one and the same words in lower case, gets the other defaults.
    const Case cases[] = {
        {"MS-SQL Server", "sa", "", "dbo.CUSERCS"},
        {"Interbase", "SYSDBA", "plumtrees", "CUSERCS"},
        {"InterBase", "SYSDBA", "plumtrees", "CUSERCS"},
        {"", "SYSDBA", "plumtrees", "CUSERCS"},
        {"ms-sql server", "SYSDBA", "plumtrees", "CUSERCS"},  // the text must match exactly
    };
    gv::test::TempDir dir;
    DataSourceRegistry reg(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbEngine);
        // X has no registry section, so only the engine text decides.
        const DataSource ds = reg.resolve(QStringLiteral("X"), QLatin1String(c.dbEngine));
        EXPECT_EQ(ds.user, QLatin1String(c.user));
        EXPECT_EQ(ds.password, QLatin1String(c.password));
        EXPECT_EQ(ds.tableName(QStringLiteral("CUSERCS")), QLatin1String(c.table));
    }
}

TEST(DataSourceRegistry, RegisteredNameReadsItsSectionAndOverridesCredentials)
{
    gv::test::TempDir dir;
    // Section names match without regard to case, so gvcsserver serves a lookup of GvcsServer. The
    // lines end in CRLF.
    dir.write(QStringLiteral("DataSources.ini"),
              "[Other]\r\nDriver=SQLite\r\nDatabase=other.db\r\n"
              "[gvcsserver]\r\nDriver=PostgreSQL\r\nDatabase=gardova\r\nHost=db.local\r\nPort=5433\r\n"
              "User=gv\r\nPassword=secret\r\nSchema=site1\r\n"
              "[NoCreds]\r\nDriver=QPSQL\r\nDatabase=x\r\n"
              "[Broken]\r\nDriver=Paradox\r\n");
    DataSourceRegistry reg(dir.path());

    // The section's PostgreSQL driver wins over the engine text passed in.
    const DataSource pg = reg.resolve(QStringLiteral("GvcsServer"), QStringLiteral("Interbase"));
    EXPECT_TRUE(pg.registered);
    EXPECT_EQ(pg.engine, Engine::PostgreSQL);
    EXPECT_EQ(pg.database, QStringLiteral("gardova"));
    EXPECT_EQ(pg.host, QStringLiteral("db.local"));
    EXPECT_EQ(pg.port, 5433);
    EXPECT_EQ(pg.user, QStringLiteral("gv"));
    EXPECT_EQ(pg.password, QStringLiteral("secret"));
    EXPECT_EQ(pg.schema, QStringLiteral("site1"));

    // QPSQL is accepted as a driver name. The section has no User, so the engine text still
    // supplies the default user and the dbo. prefix.
    const DataSource sa = reg.resolve(QStringLiteral("NoCreds"), QStringLiteral("MS-SQL Server"));
    EXPECT_EQ(sa.user, QStringLiteral("sa"));
    EXPECT_EQ(sa.tableName(QStringLiteral("CTZ")), QStringLiteral("dbo.CTZ"));

    // A relative Database value is taken relative to the registry folder.
    EXPECT_EQ(reg.resolve(QStringLiteral("Other")).database, dir.file(QStringLiteral("other.db")));
    // An unknown driver throws rather than falling back to the embedded file.
    EXPECT_THROW(reg.resolve(QStringLiteral("Broken")), DbError);
}

TEST(DataSourceRegistry, WarnsAboutDefaultCredentialsAndARegistryOthersCanRead)
{
    gv::test::TempDir dir;
    // Bare has neither user nor password, NoPassword has only a user, Both has both, and Local
    // uses the embedded engine.
    const QString path = dir.write(QStringLiteral("DataSources.ini"),
                                   "[Bare]\r\nDriver=PostgreSQL\r\nHost=db\r\n"
                                   "[NoPassword]\r\nDriver=PostgreSQL\r\nUser=gardova\r\n"
                                   "[Both]\r\nDriver=PostgreSQL\r\nUser=gardova\r\nPassword=s3cret\r\n"
                                   "[Local]\r\nDriver=SQLite\r\n");
    const DataSourceRegistry registry(dir.path());
    const struct {
        const char* name;
        const char* warning;  // a part of the one expected warning; "" for none
    } cases[] = {
        {"Bare", "uses the engine's default credentials"},
        {"NoPassword", "uses the engine's default password"},
        {"Both", ""},
        {"Local", ""},        // the embedded engine has no credentials
        {"Unregistered", ""}, // falls back to the embedded file
    };
    // Every case runs once with the file readable only by its owner and once with others allowed
    // to read it.
    for (const bool othersRead : {false, true}) {
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    (othersRead ? QFileDevice::ReadOther : QFileDevice::Permissions())));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (othersRead ? " readable" : ""));
            QStringList warnings;
            // The engine text is empty, and warnings are appended to the list given.
            registry.resolve(QLatin1String(c.name), QString(), &warnings);
            // When others can read the file, the chmod warning comes first for every case, even
            // for a source without credentials and for an unregistered name. It is taken off
            // before the check for each case.
            if (othersRead) {
                ASSERT_FALSE(warnings.isEmpty());
                EXPECT_TRUE(warnings.takeFirst().contains(u"chmod 600"));
            }
            // An empty expected text marks a case that should give no warning.
            ASSERT_EQ(warnings.size(), *c.warning ? 1 : 0) << warnings.join(u'\n').toStdString();
            if (*c.warning)
                EXPECT_TRUE(warnings[0].contains(QLatin1String(c.warning))) << warnings[0].toStdString();
        }
    }
}

TEST(Database, NewEmbeddedFileIsOwnerOnly)
{
    gv::test::TempDir dir;
    DataSource ds;
    ds.engine = Engine::SQLite;
    ds.database = dir.file(QStringLiteral("Gardova.db"));
    // With umask 022 a file created with mode 0666 gets 0644, readable by group and others. The
    // check holds only if Database narrows the permissions itself.
    const mode_t old = ::umask(022);
    { Database db(ds); }
    ::umask(old);
    // The AND keeps only the group and other bits, and none of them may be set.
    EXPECT_EQ(QFileInfo(ds.database).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                      QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST(Database, FailedConnectionCarriesTheDriverMessage)
{
    DataSource bad;
    bad.engine = Engine::SQLite;
    // The folder does not exist, so SQLite cannot create the file there.
    bad.database = QStringLiteral("/nonexistent-folder/sub/x.db");
    DataSource refused;
    refused.engine = Engine::PostgreSQL;
    refused.host = QStringLiteral("127.0.0.1");
    refused.port = 1;  // nothing listens there
    refused.database = QStringLiteral("gardova");
    // Both sources must throw a DbError with a message. Reaching the line after the constructor
    // fails the test.
    for (const DataSource& ds : {bad, refused}) {
        try {
            Database db(ds);
            ADD_FAILURE() << "connected to " << ds.database.toStdString();
        } catch (const DbError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

TEST(Database, RefusesUseFromAnotherThread)
{
    gv::test::TempDir dir;
    DataSource ds;
    ds.database = dir.file(QStringLiteral("t.db"));
    Database db(ds);
    std::optional<QString> error;
    // connection() is called from a thread other than the one that opened db. The exception is
    // caught inside that thread and handed back through error.
    QThread* t = QThread::create([&] {
        try {
            db.connection();
        } catch (const DbError& e) {
            error = e.message();
        }
    });
    t->start();
    // wait() makes sure the thread has finished before error is read.
    t->wait();
    delete t;
    ASSERT_TRUE(error.has_value());
    // The thread that opened the connection can still use it after the refusal.
    EXPECT_NO_THROW(db.connection());
}

}  // namespace
}  // namespace gv::db
