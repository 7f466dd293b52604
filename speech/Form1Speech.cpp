/*
 * Puts the built-in praise phrases into Memo2, in their list order.
 */
#include "app/Unit1.h"

#include "app/Pane.h"
#include "speech/PraiseList.h"
#include "speech/axControl.h"

void TForm1::startSpeech()
{
}

void TForm1::loadPraiseList()
{
    // Emptied first, so that a repeated call does not list the phrases twice.
    Memo2->clearLines();
    for (const QString &phrase : PraiseList::builtInPhrases())
        Memo2->appendLine(phrase);
}

void TForm1::N9Click() {}
void TForm1::N15Click() {}
void TForm1::N10Click() {}
void TForm1::N81Click() {}
