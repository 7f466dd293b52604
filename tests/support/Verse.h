// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace verse {

// The first stanza of «Евгений Онегин»: iambic tetrameter rhymed AbAbCCddEffEgg.
inline const QString oneginStanza = QStringLiteral("«Мой дядя самых честных правил,\n"
                                                   "Когда не в шутку занемог,\n"
                                                   "Он уважать себя заставил\n"
                                                   "И лучше выдумать не мог.\n"
                                                   "Его пример другим наука;\n"
                                                   "Но, боже мой, какая скука\n"
                                                   "С больным сидеть и день и ночь,\n"
                                                   "Не отходя ни шагу прочь!\n"
                                                   "Какое низкое коварство\n"
                                                   "Полуживого забавлять,\n"
                                                   "Ему подушки поправлять,\n"
                                                   "Печально подносить лекарство,\n"
                                                   "Вздыхать и думать про себя:\n"
                                                   "Когда же черт возьмет тебя!»\n");

} // namespace verse
