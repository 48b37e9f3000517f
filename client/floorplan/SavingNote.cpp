/*
 * Builds the text of the note shown while a door point is stored, translating only the word
 * "Saving".
 */
#include "client/floorplan/SavingNote.h"

namespace gv::client::floorplan {

QString savingText(int pointNumber, const TextTranslator& translate)
{
    const QString word = QStringLiteral("Saving");
    return (translate ? translate(word) : word) + QLatin1Char(' ') + QString::number(pointNumber);
}

} // namespace gv::client::floorplan
