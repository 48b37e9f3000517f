/*
 * Holds the fixed table of controller models and serves it through two shared catalogues. The
 * server's catalogue covers all 13 rows under server names, and the client's covers the first 11
 * rows under client names. Lookups scan the rows linearly by code, name or number, and fall back
 * to UnknownModel (99) or UnknownModelName. modelParams derives protocol limits from the server
 * catalogue.
 */
#include "common/model/ControllerModels.h"

#include <array>

namespace gv::model {

namespace {

// Row order matters: client() takes a prefix of this array, so models 11 and 12 must stay last.
constexpr std::array<ModelInfo, 13> kModels = {{
    {'0', 0, "Pellan", "Pellan", 0, 4, 0x81},
    {'1', 1, "Tavrin A2", "Tavrin A2", 1, 4, 0x81},
    {'2', 2, "Tavrin A4", "Tavrin A4", 3, 4, 0x81},
    {'3', 3, "Tavrin A8", "Tavrin A8", 7, 4, 0x81},
    {'4', 4, "Korvex-2", "Korvex-2", 1, 6, 0x85},
    {'5', 5, "Korvex-4", "Korvex-4", 3, 6, 0x85},
    {'6', 6, "Korvex-8", "Korvex-8", 7, 6, 0x85},
    {'7', 7, "Korvex-12", "Korvex-12", 11, 6, 0x85},
    {'8', 8, "Korvex-16", "Korvex-16", 19, 6, 0x85},
    {'9', 9, "Tavrin N2", "Tavrin N2(Interlocking)", 1, 4, 0x81},
    {'A', 10, "Tavrin L2", "Tavrin L2(Lift)", 7, 4, 0x81},
    {'B', 11, "Tavrin F1", "Tavrin F1", 0, 6, 0x88},
    {'C', 12, "Tavrin S1", "Tavrin S1", -1, 4, 0x81},
}};

}  // namespace

const ModelCatalogue& ModelCatalogue::server()
{
    static const ModelCatalogue c(kModels, false);
    return c;
}

const ModelCatalogue& ModelCatalogue::client()
{
    // first(11) keeps models 0..10 and drops Tavrin F1 and S1.
    static const ModelCatalogue c(std::span<const ModelInfo>(kModels).first(11), true);
    return c;
}

QString ModelCatalogue::nameFromCode(const QString& code) const
{
    const int n = numberFromCode(code);
    const ModelInfo* m = byNumber(n);
    return m ? QString::fromLatin1(nameOf(*m)) : QString::fromLatin1(UnknownModelName);
}

int ModelCatalogue::numberFromCode(const QString& code) const
{
    // Only a single character can be a code, so "" or "12" give 99.
    if (code.size() != 1)
        return UnknownModel;
    for (const ModelInfo& m : m_rows) {
        if (code.at(0) == QLatin1Char(m.code))
            return m.number;
    }
    return UnknownModel;
}

int ModelCatalogue::numberFromName(const QString& name) const
{
    for (const ModelInfo& m : m_rows) {
        if (name == QLatin1String(nameOf(m)))
            return m.number;
    }
    return UnknownModel;
}

const ModelInfo* ModelCatalogue::byNumber(int number) const
{
    for (const ModelInfo& m : m_rows) {
        if (m.number == number)
            return &m;
    }
    return nullptr;
}

ModelParams modelParams(int modelNumber)
{
    const ModelInfo* m = ModelCatalogue::server().byNumber(modelNumber);
    // Any model without six sequence digits gets 4 digits and 9999. An unknown number also falls
    // back to header 0x81. For example, model 5 gives {6, 999999, 0x85}, model 11 gives {6,
    // 999999, 0x88}, and model 99 gives {4, 9999, 0x81}.
    if (!m || m->sequenceDigits != 6)
        return {4, 9999, m ? m->headerByte : std::uint8_t(0x81)};
    return {6, 999999, m->headerByte};
}

}  // namespace gv::model
