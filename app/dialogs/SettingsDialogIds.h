// Window ids of the settings dialog (14000 to 14038). The queue editor's
// ids start at 14000 too: the two dialogs are never searched together.
#pragma once

enum SettingsDialogId {
  ID_XS_CHOICE_UNITS = 14000,
  ID_XS_CHOICE_LANG = 14001,
  ID_XS_STATIC_TEMP = 14002,          // "Jobs folder:"
  ID_XS_COMBOBOX_TEMP = 14003,        // the jobs folder
  ID_XS_BUTTON_BROWSE_TEMP = 14004,
  ID_XS_STATICBOX_LOG = 14005,        // the group "Log file"
  ID_XS_STATIC_LOG = 14007,           // "Log filename:"
  ID_XS_COMBOBOX_LOG = 14008,         // the log file
  ID_XS_BUTTON_BROWSE_LOG = 14009,
  ID_XS_STATIC_LOGSIZE = 14010,       // "Max log file size (kB):"
  ID_XS_SPINCTRL_LOGSIZE = 14011,     // the log size limit in kilobytes
  ID_DIALOG_EDIT_SETTINGS = 14037,
  ID_XS_CHOICE_THEME = 14038,
};
