#pragma once

#include "common/model/CodePageText.h"

#include <QString>

namespace gv::model {

// A text of at most N bytes in the installation's code page: a longer value
// is cut to the whole characters that fit and characters outside the code
// page become '?', so the capacity counts bytes of the wire form.
template <int N>
class FixedString {
public:
    static constexpr int Capacity = N;

    FixedString() = default;
    FixedString(const QString& text) : m_text(fitToWidth(text, N)) {}                        // NOLINT: implicit by design
    FixedString(const char* text) : FixedString(QString::fromLatin1(text)) {}                 // NOLINT

    const QString& str() const { return m_text; }
    operator const QString&() const { return m_text; }  // NOLINT
    int size() const { return int(m_text.size()); }  // characters
    bool isEmpty() const { return m_text.isEmpty(); }

    friend bool operator==(const FixedString& a, const FixedString& b) { return a.m_text == b.m_text; }

private:
    QString m_text;
};

}  // namespace gv::model
