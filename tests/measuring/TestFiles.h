#pragma once
// Tests of the measuring program: the small files a measurement starts
// from, written by the test.

#include "model/Scenario.h"
#include "platform/archive/Archive.h"
#include "platform/image/Image.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// A scenario of two points and one distance between them; with a
// "Sur mesure" scale through the same two points when asked.
inline void WriteScenario(const QString& path, const std::string& name, bool onImageScale)
{
    CScenario s;
    s.m_strName = name;
    s.m_strText = "Face";
    for (int id : {1, 2}) {
        auto p = std::make_unique<CMyPoint>();
        p->m_nId = id;
        p->m_strName = "P" + std::to_string(id);
        s.m_points.AddTail(std::move(p));
    }
    auto m = std::make_unique<CMeasure>();
    m->m_nId = 1;
    m->m_strName = "Longueur";
    auto fn = std::make_unique<CToken>();
    fn->m_nClass = tcFunction;
    fn->m_nFunction = mfDistance;
    m->m_tokens.AddTail(std::move(fn));
    for (int id : {1, 2}) {
        auto t = std::make_unique<CToken>();
        t->m_nClass = tcObject;
        t->m_nKind = okPoint;
        t->m_nObjectId = id;
        m->m_tokens.AddTail(std::move(t));
    }
    s.m_measures.AddTail(std::move(m));
    if (onImageScale) {
        s.m_scale.m_nId1 = 1;
        s.m_scale.m_nId2 = 2;
    }
    CArchive ar;
    s.Serialize(ar);
    ar.SaveToFile(QFile::encodeName(path).toStdString());
}

// A BMP of that size; at that resolution in pixels per metre on both axes,
// or, with 0, at the one the image class writes.
inline void WriteImage(const QString& path, int width, int height, int32_t pelsPerMetre = 0)
{
    CImage image;
    ASSERT_TRUE(image.Create(width, height, 8));
    ASSERT_TRUE(image.Save(QFile::encodeName(path).toStdString()));
    if (pelsPerMetre == 0)
        return;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = 14 + 24; // the file header, then the info header up to its resolution
    ASSERT_GE(bytes.size(), at + 8);
    for (int axis = 0; axis < 2; ++axis)
        for (int i = 0; i < 4; ++i)
            bytes[at + 4 * axis + i] = char((uint32_t(pelsPerMetre) >> (8 * i)) & 0xFF);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
}
