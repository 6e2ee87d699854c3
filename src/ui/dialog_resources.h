// The program's dialog resources: 102 the name entry, 103 the start dialog.
#pragma once
#include "platform/gtk_dialog.h"

constexpr WORD kNameEntryDialogResource = 102;
constexpr WORD kStartDialogResource = 103;

// Null for an unknown resource number.
const DialogTemplate* FindDialogResource(WORD id);
