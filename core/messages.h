// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/messagebox.h"

#include <QString>

class QWidget;

// Shows a message box titled with the application title, with an OK button.
void showMessage(platform::MessageBox& box, QWidget* parent, const QString& text,
                 platform::MessageIcon icon = platform::MessageIcon::Information);

// Asks a Yes/No question titled with the application title; true for Yes.
bool askYesNo(platform::MessageBox& box, QWidget* parent, const QString& text);
