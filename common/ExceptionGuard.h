#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QEvent;
class QObject;

namespace gv {

class IMessageBoxes;

// Keeps an exception thrown while an event is handled from ending the
// program: it is reported (an error box, a log line) and the event loop goes
// on with the next event.
class ExceptionGuard {
public:
    using Report = std::function<void(const QString& message)>;

    // The text reported: what() of a standard exception, else "Unknown exception".
    static QString messageOf(std::exception_ptr e);

    void setExceptionReport(Report report) { m_report = std::move(report); }

    // deliver() or false when it threw; the report is made after the
    // exception is caught, so a box it shows may run events (and catch more).
    template <class F>
    bool deliverGuarded(F&& deliver) noexcept
    {
        std::exception_ptr caught;
        try {
            return deliver();
        } catch (...) {
            caught = std::current_exception();
        }
        report(messageOf(caught));
        return false;
    }

private:
    void report(const QString& message) noexcept;

    Report m_report;
};

// A Qt application (QCoreApplication, QApplication) whose event delivery is guarded.
template <class Base>
class TGuardedApplication final : public Base, public ExceptionGuard {
public:
    TGuardedApplication(int& argc, char** argv) : Base(argc, argv) {}
    ~TGuardedApplication() override { setExceptionReport({}); }

    bool notify(QObject* receiver, QEvent* event) override
    {
        return deliverGuarded([&] { return Base::notify(receiver, event); });
    }
};

// Sets a report for the life of this object.
class ScopedExceptionReport {
public:
    ScopedExceptionReport(ExceptionGuard& guard, ExceptionGuard::Report report) : m_guard(guard)
    {
        m_guard.setExceptionReport(std::move(report));
    }
    ~ScopedExceptionReport() { m_guard.setExceptionReport({}); }
    ScopedExceptionReport(const ScopedExceptionReport&) = delete;
    ScopedExceptionReport& operator=(const ScopedExceptionReport&) = delete;

private:
    ExceptionGuard& m_guard;
};

// The report of a program with windows: the message in an error box with the program's title.
ExceptionGuard::Report errorBoxReport(IMessageBoxes& boxes, const QString& title);

}  // namespace gv
