#include "speech/PraiseList.h"

namespace PraiseList {

QStringList builtInPhrases()
{
    return {QStringLiteral("молодец !"), QStringLiteral("прекрасно !"),
            QStringLiteral("потрясающе !"), QStringLiteral("удивительно !"),
            QStringLiteral("браво !")};
}

QStringList decode(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split(QLatin1Char('\n'));
}

} // namespace PraiseList
