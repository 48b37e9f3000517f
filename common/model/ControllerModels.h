#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace gv::model {

inline constexpr int UnknownModel = 99;

// One row of the controller model catalogue. T_TYPE of CCONTCS holds `code`.
struct ModelInfo {
    char code;              // '0'..'9', 'A'..'C'
    int number;             // 0..12
    const char* name;       // server's name
    const char* clientName; // name the client's editor offers
    int maxDoor;            // highest door number the client's editor offers; -1: not offered
    int sequenceDigits;     // 4 or 6
    std::uint8_t headerByte;// second byte of every request frame
};

// Per-model protocol parameters; unknown models get the four-digit defaults.
struct ModelParams {
    int sequenceDigits = 4;
    std::int32_t maxSequence = 9999;
    std::uint8_t headerByte = 0x81;
};

// The catalogue as the server sees it (13 rows) and as the client sees it
// (models 0..10, two of them under longer names).
class ModelCatalogue {
public:
    static const ModelCatalogue& server();
    static const ModelCatalogue& client();

    std::span<const ModelInfo> rows() const { return m_rows; }
    // "UnKnown" for an empty, longer or unknown code.
    QString nameFromCode(const QString& code) const;
    // 0..12, or 99 for any other text.
    int numberFromName(const QString& name) const;
    int numberFromCode(const QString& code) const;
    const ModelInfo* byNumber(int number) const;

private:
    explicit ModelCatalogue(std::span<const ModelInfo> rows, bool clientNames)
        : m_rows(rows), m_clientNames(clientNames) {}
    const char* nameOf(const ModelInfo& m) const { return m_clientNames ? m.clientName : m.name; }

    std::span<const ModelInfo> m_rows;
    bool m_clientNames;
};

inline constexpr const char* UnknownModelName = "UnKnown";

ModelParams modelParams(int modelNumber);

}  // namespace gv::model
