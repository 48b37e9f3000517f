#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace gv::codepage {

// The single- or double-byte code page of an installation's records, lines,
// link records, INI and dBASE files. Windows-1252 uses our own table; the
// others are read once from the C library's converters into lookup tables.
//
// Widths count bytes of the code page. Encoding never splits a character: a
// cut stops before a character that would not fit whole. A character the
// code page cannot hold is written as '?' (check fits() where text is typed);
// a byte sequence the code page does not define reads as U+FFFD, except for
// Windows-1252, whose five undefined bytes read as the C1 controls.
class CodePage {
public:
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    // Windows code page number: 1252, 936, 950, 1251.
    int number() const { return m_number; }
    // "Windows-1252", "GBK", "Big5", "Windows-1251".
    const QString& name() const { return m_name; }
    // The dBASE language-driver byte we write for it.
    std::uint8_t languageDriver() const { return m_languageDriver; }
    bool isWindows1252() const { return m_number == 1252; }

    QString decode(QByteArrayView bytes) const;
    QByteArray encode(QStringView text) const;
    // Encodes as much of text as fits whole into maxBytes bytes at dest and
    // returns the number of bytes written.
    qsizetype encodeInto(QStringView text, char* dest, qsizetype maxBytes) const;
    // The encoded form cut to at most maxBytes bytes (whole characters).
    QByteArray encode(QStringView text, qsizetype maxBytes) const;

    // Whether every character of text has a form in this code page.
    bool fits(QStringView text) const;
    // The characters of text that do not fit, each once, in order of appearance.
    QString misfits(QStringView text) const;
    // Bytes text takes when encoded.
    qsizetype byteLength(QStringView text) const;
    // The text as it survives encoding cut to maxBytes and decoding again.
    QString fitted(QStringView text, qsizetype maxBytes) const;
    // The same; shares text when it needs no change.
    QString fitted(const QString& text, qsizetype maxBytes) const;

    struct Tables;  // lookup tables of a code page other than Windows-1252

private:
    friend const CodePage* find(QStringView);
    friend const CodePage& windows1252();
    CodePage(int number, QString name, std::uint8_t languageDriver, std::unique_ptr<Tables> tables);

    // Encodes one character (c, and low when c is a high surrogate); returns
    // the number of UTF-16 units used and puts 0..2 bytes into out.
    int encodeChar(const char16_t* src, qsizetype left, char out[2], int* outLen, bool* ok) const;
    // Encodes text character by character: step(at, used, bytes, len, ok) is
    // told each one (used UTF-16 units at index at) and returns false to stop.
    template <typename Step>
    void walk(QStringView text, Step step) const;

    int m_number;
    QString m_name;
    std::uint8_t m_languageDriver;
    std::unique_ptr<Tables> m_tables;  // null for Windows-1252
};

// Windows-1252, always available.
const CodePage& windows1252();

// By name or number, without regard to case: "1252", "Windows-1252",
// "CP1252"; "936", "GBK", "CP936"; "950", "Big5", "CP950"; "1251",
// "Windows-1251", "CP1251". Null when unknown or when the C library
// cannot convert it on this machine.
const CodePage* find(QStringView nameOrNumber);
// The names find() accepts, one per code page ("1252", "GBK", "Big5", "1251").
QStringList knownNames();

// The code page a dBASE header's language-driver byte names; null for 0 and
// for bytes we do not know.
const CodePage* byLanguageDriver(std::uint8_t driver);

// The installation's code page: Windows-1252 until set at start-up.
const CodePage& current();
void setCurrent(const CodePage& page);

// The INI key that chooses it: [Main] CodePage of "Tavrin.ini".
inline constexpr const char* SettingSection = "Main";
inline constexpr const char* SettingKey = "CodePage";

// Reads the setting from the INI file at path and makes it current. An empty
// or missing value means Windows-1252. Returns false (leaving Windows-1252
// current) with a message in *error when the value names no code page we
// can convert.
bool applySetting(const QString& iniPath, QString* error = nullptr);

// The same for a program folder: its "Tavrin.ini". Every program that reads
// or writes the installation's texts applies it at start.
inline constexpr const char* SettingFile = "Tavrin.ini";
bool applyFolderSetting(const QString& programFolder, QString* error = nullptr);

}  // namespace gv::codepage
