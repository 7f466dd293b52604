// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/HtmlSanitizer.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

enum class TokenKind { Text, StartTag, EndTag, Skip, End };

struct Token
{
    TokenKind kind = TokenKind::End;
    QStringView raw;
    QString name; // lower case, tags only
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool endsName(QChar c)
{
    return c.isSpace() || c == u'/' || c == u'>';
}

// Splits HTML into text, tags and what the importer ignores, the way a
// forgiving parser reads it: a '<' that starts no tag is text, a tag left open
// at the end runs to the end.
class Lexer
{
public:
    explicit Lexer(QStringView html)
        : m_html(html)
    {
    }

    Token next()
    {
        const qsizetype size = m_html.size();
        if (m_pos >= size)
            return {};
        const qsizetype start = m_pos;
        if (!m_rawEnd.isEmpty()) {
            // Scripts, style sheets and titles hold text that is not markup.
            const qsizetype end = m_html.indexOf(m_rawEnd, m_pos, Qt::CaseInsensitive);
            m_pos = end < 0 ? size : end;
            m_rawEnd.clear();
            return {TokenKind::Skip, m_html.mid(start, m_pos - start), {}};
        }
        if (m_html[m_pos] != u'<') {
            const qsizetype end = m_html.indexOf(u'<', m_pos);
            m_pos = end < 0 ? size : end;
            return {TokenKind::Text, m_html.mid(start, m_pos - start), {}};
        }
        const QStringView rest = m_html.mid(m_pos);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = m_html.indexOf(u"-->", m_pos + 4);
            m_pos = end < 0 ? size : end + 3;
            return {TokenKind::Skip, m_html.mid(start, m_pos - start), {}};
        }
        if (rest.size() > 1 && (rest[1] == u'!' || rest[1] == u'?')) {
            const qsizetype end = m_html.indexOf(u'>', m_pos);
            m_pos = end < 0 ? size : end + 1;
            return {TokenKind::Skip, m_html.mid(start, m_pos - start), {}};
        }
        const bool closing = rest.size() > 2 && rest[1] == u'/' && isAsciiLetter(rest[2]);
        if (!closing && !(rest.size() > 1 && isAsciiLetter(rest[1]))) {
            m_pos += 1;
            return {TokenKind::Text, m_html.mid(start, 1), {}};
        }
        qsizetype i = m_pos + (closing ? 2 : 1);
        const qsizetype nameStart = i;
        while (i < size && !endsName(m_html[i]))
            ++i;
        QString name = m_html.mid(nameStart, i - nameStart).toString().toLower();
        // Attribute values may hold '>' inside quotes.
        QChar quote;
        for (; i < size; ++i) {
            const QChar c = m_html[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        m_pos = i < size ? i + 1 : size;
        if (!closing && (name == u"script" || name == u"style" || name == u"title"))
            m_rawEnd = QLatin1String("</") + name;
        return {closing ? TokenKind::EndTag : TokenKind::StartTag, m_html.mid(start, m_pos - start),
                std::move(name)};
    }

private:
    QStringView m_html;
    qsizetype m_pos = 0;
    QString m_rawEnd;
};

// Text as it stands, but for character references beyond Unicode (&#x110000;
// and up), which the importer would turn into half a surrogate pair: they are
// U+FFFD, as a browser reads them.
void appendText(QString &out, QStringView text)
{
    qsizetype from = 0;
    for (qsizetype amp = text.indexOf(u"&#"); amp >= 0; amp = text.indexOf(u"&#", amp + 2)) {
        qsizetype i = amp + 2;
        const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        char32_t code = 0;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            int value = -1;
            if (c >= u'0' && c <= u'9')
                value = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                value = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                value = c - u'A' + 10;
            if (value < 0)
                break;
            code = std::min<char32_t>(code * (hex ? 16 : 10) + char32_t(value), 0x110000);
        }
        if (i == digits || code <= 0x10FFFF)
            continue;
        if (i < text.size() && text[i] == u';')
            ++i;
        out += text.mid(from, amp - from);
        out += QLatin1String("&#xFFFD;");
        from = i;
    }
    out += text.mid(from);
}

bool isVoid(const QString &name)
{
    static const QStringList names{
        QStringLiteral("br"),    QStringLiteral("img"),   QStringLiteral("hr"),
        QStringLiteral("meta"),  QStringLiteral("link"),  QStringLiteral("base"),
        QStringLiteral("input"), QStringLiteral("wbr"),   QStringLiteral("area"),
        QStringLiteral("col"),   QStringLiteral("embed"), QStringLiteral("param"),
        QStringLiteral("source"), QStringLiteral("track"), QStringLiteral("keygen"),
    };
    return names.contains(name);
}

bool isBlock(const QString &name)
{
    static const QStringList names{
        QStringLiteral("p"),       QStringLiteral("div"),     QStringLiteral("h1"),
        QStringLiteral("h2"),      QStringLiteral("h3"),      QStringLiteral("h4"),
        QStringLiteral("h5"),      QStringLiteral("h6"),      QStringLiteral("li"),
        QStringLiteral("ul"),      QStringLiteral("ol"),      QStringLiteral("dl"),
        QStringLiteral("dt"),      QStringLiteral("dd"),      QStringLiteral("table"),
        QStringLiteral("tr"),      QStringLiteral("td"),      QStringLiteral("th"),
        QStringLiteral("caption"), QStringLiteral("thead"),   QStringLiteral("tbody"),
        QStringLiteral("tfoot"),   QStringLiteral("blockquote"), QStringLiteral("pre"),
        QStringLiteral("address"), QStringLiteral("center"),  QStringLiteral("hr"),
        QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"),
        QStringLiteral("footer"),  QStringLiteral("nav"),     QStringLiteral("aside"),
        QStringLiteral("form"),    QStringLiteral("fieldset"), QStringLiteral("figure"),
        QStringLiteral("figcaption"), QStringLiteral("body"), QStringLiteral("html"),
    };
    return names.contains(name);
}

// The importer closes an open element of these kinds when the same kind opens
// right inside it; only that case is followed here, so the depth counted is
// never below the importer's.
bool closesItsTwin(const QString &name)
{
    return name == u"p" || name == u"li" || name == u"tr" || name == u"td" || name == u"th";
}

// How many levels an element needs below it to hold text: a table is only
// kept where its row and cell fit too, or its text would be lost.
int levelsNeeded(const QString &name)
{
    if (name == u"table")
        return 4;
    if (name == u"tbody" || name == u"thead" || name == u"tfoot")
        return 3;
    if (name == u"tr" || name == u"ul" || name == u"ol" || name == u"dl" || name == u"select")
        return 2;
    return 1;
}

bool isCell(const QString &name)
{
    return name == u"td" || name == u"th";
}

// A closing tag looks this far up for its element; further up, it is taken for
// a stray one, which keeps a text of many unclosed elements linear.
constexpr int closeSearchDepth = 256;
// Style sheets beyond this size are dropped: they are applied to every element.
constexpr qsizetype maxStyleChars = 64 * 1024;

struct Open
{
    QString name;
    bool emitted = false;
    QString startTag; // kept for containers, which a new part opens again
};

// Elements that hold whole blocks and give them nothing but character formats
// and margins: a part may begin inside them.
bool isContainer(const QString &name)
{
    static const QStringList names{
        QStringLiteral("body"), QStringLiteral("div"),    QStringLiteral("span"),    QStringLiteral("b"),
        QStringLiteral("i"),    QStringLiteral("u"),      QStringLiteral("s"),       QStringLiteral("strong"),
        QStringLiteral("em"),   QStringLiteral("font"),   QStringLiteral("small"),   QStringLiteral("big"),
        QStringLiteral("center"), QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("blockquote"),
    };
    return names.contains(name);
}

// Blocks before which a part may begin.
bool startsPart(const QString &name)
{
    static const QStringList names{
        QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("h1"), QStringLiteral("h2"),
        QStringLiteral("h3"), QStringLiteral("h4"),  QStringLiteral("h5"), QStringLiteral("h6"),
    };
    return names.contains(name);
}

bool isWhiteSpace(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

namespace HtmlSanitizer {

Result flatten(QStringView html, qsizetype splitAfter)
{
    Result result;
    // The style sheets apply to the whole text, so every part starts with all of them.
    QString head;
    {
        QString styles;
        Lexer lexer(html);
        bool inStyle = false;
        for (Token token = lexer.next(); token.kind != TokenKind::End; token = lexer.next()) {
            if (token.kind == TokenKind::StartTag && token.name == u"style")
                inStyle = true;
            else if (token.kind == TokenKind::Skip && inStyle) {
                if (styles.size() + token.raw.size() <= maxStyleChars)
                    styles += token.raw;
                inStyle = false;
            }
        }
        if (!styles.isEmpty())
            head = QLatin1String("<html><head><style>") + styles + QLatin1String("</style></head>");
    }

    QString body = head;
    std::vector<Open> stack;
    int emittedDepth = 0;
    bool pendingBreak = false;
    bool textSinceBreak = false;
    bool bodySeen = false;
    qsizetype spaceBetweenBlocks = -1; // where white space after the last block began

    const auto pop = [&] {
        if (stack.back().emitted)
            --emittedDepth;
        stack.pop_back();
    };
    // A block dropped for its depth still separates the lines around it.
    const auto droppedBlock = [&](const QString &name) {
        result.flattened = true;
        if (isBlock(name))
            pendingBreak = true;
    };
    const auto onlyContainersOpen = [&] {
        return std::all_of(stack.begin(), stack.end(),
                           [](const Open &open) { return open.emitted && isContainer(open.name); });
    };
    // Before a block that starts a line, where only containers are open. The
    // white space between the blocks, which shows nowhere there, would show at
    // the end of a part of its own.
    const auto split = [&](qsizetype space) {
        if (body.size() - head.size() < splitAfter || textSinceBreak || !onlyContainersOpen())
            return;
        if (space >= 0)
            body.truncate(space);
        result.parts.push_back(std::move(body));
        body = head;
        for (const Open &open : stack)
            body += open.startTag;
    };

    Lexer lexer(html);
    for (Token token = lexer.next(); token.kind != TokenKind::End; token = lexer.next()) {
        switch (token.kind) {
        case TokenKind::End:
        case TokenKind::Skip:
            break;
        case TokenKind::Text:
            if (pendingBreak && textSinceBreak && !isWhiteSpace(token.raw)) {
                body += QLatin1String("<br>");
                pendingBreak = false;
            }
            if (!isWhiteSpace(token.raw)) {
                textSinceBreak = true;
                spaceBetweenBlocks = -1;
            } else if (!textSinceBreak && spaceBetweenBlocks < 0 && onlyContainersOpen()) {
                spaceBetweenBlocks = body.size();
            }
            appendText(body, token.raw);
            break;
        case TokenKind::StartTag: {
            const QString &name = token.name;
            const qsizetype space = std::exchange(spaceBetweenBlocks, -1);
            // Nothing of another document: the importer shows none of it.
            if (name == u"style" || name == u"script" || name == u"title" || name == u"link"
                || name == u"meta" || name == u"base" || name == u"html" || name == u"head")
                break;
            if (name == u"br") {
                textSinceBreak = false;
                pendingBreak = false;
            }
            if (isVoid(name)) {
                body += token.raw;
                break;
            }
            // One body, which stays open to the end.
            if (name == u"body" && bodySeen)
                break;
            bodySeen = bodySeen || name == u"body";
            if (!stack.empty() && closesItsTwin(name)
                && (stack.back().name == name || (isCell(name) && isCell(stack.back().name))))
                pop();
            if (startsPart(name))
                split(space);
            // Below an element dropped for its depth, everything is dropped but the text.
            const bool inside = stack.empty() || stack.back().emitted;
            Open open{name, inside && HtmlSanitizer::maxDepth - emittedDepth >= levelsNeeded(name), {}};
            if (open.emitted) {
                ++emittedDepth;
                body += token.raw;
                if (isContainer(name))
                    open.startTag = token.raw.toString();
                if (isBlock(name))
                    textSinceBreak = false;
            } else {
                droppedBlock(name);
            }
            stack.push_back(std::move(open));
            break;
        }
        case TokenKind::EndTag: {
            const QString &name = token.name;
            if (name == u"html" || name == u"head" || name == u"body" || isVoid(name))
                break;
            const qsizetype limit = std::max<qsizetype>(0, qsizetype(stack.size()) - closeSearchDepth);
            qsizetype found = -1;
            for (qsizetype i = qsizetype(stack.size()) - 1; i >= limit; --i) {
                if (stack[size_t(i)].name == name) {
                    found = i;
                    break;
                }
            }
            if (found < 0)
                break;
            // Closing a container keeps the white space around it between blocks.
            if (!isContainer(name))
                spaceBetweenBlocks = -1;
            const bool emitted = stack[size_t(found)].emitted;
            while (qsizetype(stack.size()) > found)
                pop();
            if (emitted) {
                body += token.raw;
                if (isBlock(name))
                    textSinceBreak = false;
            } else {
                droppedBlock(name);
            }
            break;
        }
        }
    }
    // White space after the last block would end up at the end of its line.
    if (spaceBetweenBlocks >= 0)
        body.truncate(spaceBetweenBlocks);
    result.parts.push_back(std::move(body));
    return result;
}

} // namespace HtmlSanitizer

namespace {

QString decodeEntity(QStringView name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
            ? name.mid(2).toUInt(&ok, 16)
            : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar::ReplacementCharacter);
        const char32_t ucs4 = code;
        return QString::fromUcs4(&ucs4, 1);
    }
    static const std::pair<const char16_t *, char16_t> named[] = {
        {u"amp", u'&'},       {u"lt", u'<'},        {u"gt", u'>'},         {u"quot", u'"'},
        {u"apos", u'\''},     {u"nbsp", u'\u00A0'}, {u"laquo", u'\u00AB'}, {u"raquo", u'\u00BB'},
        {u"mdash", u'\u2014'}, {u"ndash", u'\u2013'}, {u"hellip", u'\u2026'}, {u"shy", u'\u00AD'},
    };
    for (const auto &[entity, character] : named) {
        if (name == QStringView(entity))
            return QString(QChar(character));
    }
    return {};
}

} // namespace

namespace HtmlSanitizer {

QString plainText(QStringView html)
{
    QString out;
    out.reserve(html.size() / 2);
    bool pendingSpace = false;
    // The open elements, each with whether it keeps its white space as written.
    std::vector<std::pair<QString, bool>> open;
    const auto keepsSpace = [&] { return !open.empty() && open.back().second; };

    const auto lineBreak = [&] {
        out += QLatin1Char('\n');
        pendingSpace = false;
    };
    const auto endLine = [&] {
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
            lineBreak();
    };
    const auto append = [&](QStringView text) {
        const bool pre = keepsSpace();
        for (const QChar c : text) {
            if (!pre && c.isSpace() && c != QChar::Nbsp) {
                pendingSpace = true;
                continue;
            }
            if (pre && c == u'\n') {
                lineBreak();
                continue;
            }
            if (pendingSpace && !out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
                out += QLatin1Char(' ');
            pendingSpace = false;
            out += c;
        }
    };

    Lexer lexer(html);
    for (Token token = lexer.next(); token.kind != TokenKind::End; token = lexer.next()) {
        if (token.kind == TokenKind::Text) {
            const QStringView text = token.raw;
            qsizetype i = 0;
            while (i < text.size()) {
                const qsizetype amp = text.indexOf(u'&', i);
                if (amp < 0) {
                    append(text.mid(i));
                    break;
                }
                append(text.mid(i, amp - i));
                const qsizetype semicolon = text.indexOf(u';', amp);
                const QString decoded = semicolon > amp && semicolon - amp <= 12
                    ? decodeEntity(text.mid(amp + 1, semicolon - amp - 1))
                    : QString();
                if (decoded.isEmpty()) {
                    append(text.mid(amp, 1));
                    i = amp + 1;
                } else {
                    append(decoded);
                    i = semicolon + 1;
                }
            }
        } else if (token.kind == TokenKind::StartTag) {
            if (token.name == u"br")
                lineBreak();
            else if (isBlock(token.name))
                endLine();
            if (!isVoid(token.name)) {
                const qsizetype whiteSpace = token.raw.indexOf(u"white-space", 0, Qt::CaseInsensitive);
                const bool pre = token.name == u"pre"
                    || (whiteSpace >= 0 && token.raw.mid(whiteSpace, 24).contains(u"pre", Qt::CaseInsensitive));
                open.emplace_back(token.name, pre || keepsSpace());
            }
        } else if (token.kind == TokenKind::EndTag) {
            if (isBlock(token.name))
                endLine();
            const qsizetype limit = std::max<qsizetype>(0, qsizetype(open.size()) - closeSearchDepth);
            for (qsizetype i = qsizetype(open.size()) - 1; i >= limit; --i) {
                if (open[size_t(i)].first == token.name) {
                    open.resize(size_t(i));
                    break;
                }
            }
        }
    }
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

} // namespace HtmlSanitizer
