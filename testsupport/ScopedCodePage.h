#pragma once

#include "common/CodePage.h"

#include <gtest/gtest.h>

namespace gv::test {

// Makes a code page the installation's for the life of the object and puts
// the previous one back. A code page the C library cannot convert fails the
// test.
class ScopedCodePage {
public:
    explicit ScopedCodePage(QStringView name) : m_previous(&codepage::current())
    {
        m_page = codepage::find(name);
        if (m_page)
            codepage::setCurrent(*m_page);
        else
            ADD_FAILURE() << "code page " << name.toString().toStdString() << " is not available";
    }
    ~ScopedCodePage() { codepage::setCurrent(*m_previous); }
    ScopedCodePage(const ScopedCodePage&) = delete;
    ScopedCodePage& operator=(const ScopedCodePage&) = delete;

    bool ok() const { return m_page != nullptr; }
    const codepage::CodePage& page() const { return m_page ? *m_page : codepage::current(); }

private:
    const codepage::CodePage* m_previous;
    const codepage::CodePage* m_page = nullptr;
};

}  // namespace gv::test
