#pragma once

#include <QString>

#include <span>

namespace gv::model {

enum class AlarmClass { Normal = 0, Warning = 1, Alarm = 2 };

struct TransCodeInfo {
    const char* code;         // two characters
    const char* description;  // at most 30 characters
    AlarmClass alarmClass;
};

inline constexpr const char* UnknownTransCode = "Unknown Trans Code";

// The code table; the server's copy has 117 rows, the client's 116 with six
// rows worded differently.
class TransCodeTable {
public:
    static const TransCodeTable& server();
    static const TransCodeTable& client();

    std::span<const TransCodeInfo> rows() const { return m_rows; }
    // The row for the first two characters of the code.
    const TransCodeInfo* find(QStringView code) const;
    // The description, or "Unknown Trans Code".
    QString describe(QStringView code) const;

    explicit TransCodeTable(std::span<const TransCodeInfo> rows) : m_rows(rows) {}

private:
    std::span<const TransCodeInfo> m_rows;
};

inline QString describeCode(QStringView code)
{
    return TransCodeTable::server().describe(code);
}

// 0 for codes shorter than two characters, codes not starting with "S" or "C"
// and unknown codes; otherwise the table's class.
AlarmClass alarmClass(QStringView code);

}  // namespace gv::model
