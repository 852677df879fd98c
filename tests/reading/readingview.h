// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reading view assembled without the main window, over a fixture book:
// the data control, the page and find boxes, the composer and the
// navigator, with the reposition handling installed.

#include "core/usersettings.h"
#include "platform/desktop/doubles/testplatform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/textbox.h"
#include "reading/datacontrol.h"
#include "reading/pagecomposer.h"
#include "reading/pagenavigator.h"
#include "reading/viewflags.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

struct ReadingView {
    explicit ReadingView(int paragraphsPerPage = 3)
    {
        display.ParagraphsPerPage = qint16(paragraphsPerPage);
    }

    reading::ReadingContext context() { return {platform, display, flags, datMain, window}; }

    // Opens the book and composes its first page.
    bool open(const QString& path)
    {
        datMain.setDatabaseName(path);
        platform::BookOpenError error;
        if (!datMain.open(&error))
            return false;
        records().setRepositionHandler([this] { navigator.onReposition(); });
        records().refresh();
        return true;
    }

    platform::RecordSet& records() { return *datMain.Recordset(); }
    QString caption() const { return window.windowTitle(); }
    QStringList messages() { return platform.messageBox().texts(); }

    platform::TestPlatform platform;
    DisplaySettings display;
    ViewFlags flags;
    QWidget window;
    platform::TextBox txtMain{&window};
    QLineEdit txtFind{&window};
    reading::DataControl datMain{&window};
    reading::PageComposer composer{context(), txtMain, txtFind};
    reading::PageNavigator navigator{context(), composer};
};
