#pragma once

#include "common/model/Win1252Text.h"

#include <QString>

namespace gv::model {

// A text of at most N single-byte characters: a longer value is cut to N and
// characters outside Windows-1252 become '?', so the length counts bytes of
// the wire form.
template <int N>
class FixedString {
public:
    static constexpr int Capacity = N;

    FixedString() = default;
    FixedString(const QString& text) : m_text(toWin1252Repertoire(text.left(N)).left(N)) {}  // NOLINT: implicit by design
    FixedString(const char* text) : FixedString(QString::fromLatin1(text)) {}                 // NOLINT

    const QString& str() const { return m_text; }
    operator const QString&() const { return m_text; }  // NOLINT
    int size() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }

    friend bool operator==(const FixedString& a, const FixedString& b) { return a.m_text == b.m_text; }

private:
    QString m_text;
};

}  // namespace gv::model
