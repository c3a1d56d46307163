#pragma once
// Whether a window icon is, at every size it holds, the desktop's drawing
// of that program's icon.

#include "resources/desktop/Icons.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include <iterator>

inline testing::AssertionResult IsTheDesktopIcon(const QIcon& windowIcon, CAppIcon icon)
{
    if (size_t(windowIcon.availableSizes().size()) != std::size(kWindowIconSizes))
        return testing::AssertionFailure() << windowIcon.availableSizes().size() << " sizes";
    for (int size : kWindowIconSizes) {
        const QImage shown = windowIcon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (shown != DrawAppIcon(icon, size))
            return testing::AssertionFailure() << "another picture at " << size << " pixels";
    }
    return testing::AssertionSuccess();
}
