#pragma once
// Resource numbers of the installer program, shared by its resource script
// and its code (plain defines: the resource compiler reads this file too).
#define IDS_ADMINISTRATOR_REQUIRED 104
#define IDS_ADMINISTRATOR_CAPTION 105
#define IDI_INSTALL 107
