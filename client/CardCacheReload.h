#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace gv::link {
class ClientLink;
}

namespace gv::client {

class TGardovaDB;

// What reloading the card cache asks of the link to the server.
class ICardCacheLink {
public:
    virtual ~ICardCacheLink() = default;
    // While busy, the poll thread discards what the server answers.
    virtual void setBusy(bool busy) = 0;
    // The main window is up: the server may be asked to check for duplicate cards.
    virtual bool mainWindowRunning() const = 0;
    // "SCM", not waiting for the reply.
    virtual void askDuplicateCheck() = 0;
    // The program is ending: the reload stops early.
    virtual bool terminating() const = 0;
};

// The client link behind ICardCacheLink; the main window's state comes from outside.
class LinkCardCachePort final : public ICardCacheLink {
public:
    static inline const QString DuplicateCheckCommand = QStringLiteral("SCM");

    // link may be null (no server yet): then only the cache is reloaded.
    LinkCardCachePort(link::ClientLink* link, std::function<bool()> mainWindowRunning)
        : m_link(link), m_running(std::move(mainWindowRunning))
    {
    }
    void setBusy(bool busy) override;
    bool mainWindowRunning() const override { return m_link && m_running && m_running(); }
    void askDuplicateCheck() override;
    bool terminating() const override;

private:
    link::ClientLink* m_link;
    std::function<bool()> m_running;
};

// "Reload Card Memory Table" (TReloadCardMemory): the card cache of the data
// module from every row of CUSERCS in card-number order, with no cap on the
// number of card users. Driven in steps so that a window can show progress
// between them: start, then loadSome until it returns false, then finish.
class TCardCacheReload {
public:
    static constexpr int DuplicateCheckWaitMs = 1000;

    TCardCacheReload(TGardovaDB& module, ICardCacheLink& link);
    ~TCardCacheReload();  // finishes when not finished
    TCardCacheReload(const TCardCacheReload&) = delete;
    TCardCacheReload& operator=(const TCardCacheReload&) = delete;

    // Sets the link busy, opens the card-user table when closed, asks the
    // server for its duplicate check when the main window runs, and empties
    // the cache. Returns how long to leave the server before loading: the
    // duplicate check's head start, or 0.
    int start();
    // Caches up to `rows` more card users; false once every row is cached or
    // the program is terminating.
    bool loadSome(int rows);
    // Clears the busy value.
    void finish();

    int total() const { return m_total; }
    int loaded() const { return m_loaded; }
    bool stoppedEarly() const { return m_stoppedEarly; }

private:
    struct Cursor;

    TGardovaDB& m_module;
    ICardCacheLink& m_link;
    std::unique_ptr<Cursor> m_cursor;
    int m_total = 0;
    int m_loaded = 0;
    bool m_started = false;
    bool m_stoppedEarly = false;
};

}  // namespace gv::client
