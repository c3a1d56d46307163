/*
 * Each overload writes one Qt value to the stream that GoogleTest hands it when an assertion
 * prints its operands.
 */
#pragma once
// Readable Qt strings in the failure messages of GoogleTest.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '{';
    // A separator goes before every entry but the first, so an empty list prints as {}.
    for (qsizetype i = 0; i < texts.size(); ++i)
        *os << (i ? ", \"" : "\"") << texts[i].toStdString() << '"';
    *os << '}';
}

inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }

// Size, then offset: a 640 by 480 rectangle at (10, 20) prints as 640x480+10+20.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}
