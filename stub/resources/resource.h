// Resource and control numbers shared by the installer's code and its
// resource script.
#ifndef QUIB_STUB_RESOURCES_RESOURCE_H_
#define QUIB_STUB_RESOURCES_RESOURCE_H_

#define IDD_INSTALL 101  // the install dialog
#define IDI_PACKAGE 103  // the package icon, also the QUIBfile's icon in the shell

#define IDC_DIRECTORY 1000    // edit field with the install directory
#define IDC_BROWSE 1001       // "&Browse..." button
#define IDC_PROGRESS 1004     // progress bar, shown while installing
#define IDC_STATUS 1005       // status line with the file being placed
#define IDC_DESCRIPTION 1006  // the package's Text
#define IDC_DIR_LABEL 1011    // label above the directory field

#endif  // QUIB_STUB_RESOURCES_RESOURCE_H_
