// The RAR product's own texts, read after the framework's.
#pragma once

#include <QString>

// Each entry gives an INI section, a key and the English text. The list expands once into SpecText
// and once into the definitions table, so a new text needs only a new line here, placed anywhere.
// The filter texts pair a description with its pattern, separated by "|".
#define ZEKO_SPEC_TEXTS(X)                                                                                            \
    X(MainForm, SOpenFilter, "RAR files (*.rar)|*.rar|Self extracting files (*.exe)|*.exe|All files (*.*)|*.*")       \
    X(MainForm, SSaveFilter, "RAR files (*.rar)|*.rar")                                                               \
    X(MainForm, SRepairStage, "Stage %u of 3 : ")                                                                     \
    X(MainForm, SOpenFixedFileOption, "&Open the directory containing all the files recovered from the archive")     \
    X(MainForm, SFastRecovery, "&Fast scan and recovery")                                                             \
    X(MainForm, SRecreateMetaData, "&Recreate archive meta data")                                                     \
    X(MainForm, SRepairMultiVolArchive, "Repair multi-&volume RAR archive")                                           \
    X(MainForm, SRepairSolidArchive, "Repair &solid RAR archive")                                                     \
    X(MainForm, SEncryptedByPassword, "RAR archive is encrypted by password:")                                        \
    X(MiscMessages, SIsArchiveEncrypted,                                                                              \
      "Is the corrupt RAR archive encrypted? If you are not sure or don't know, then select 'No'.")                   \
    X(MiscMessages, SAreAllArchivesInBatchEncrypted,                                                                  \
      "Are all the corrupt RAR archives in the batch encrypted with the same password? If you are not sure or "       \
      "don't know, then select 'No'.")                                                                                \
    X(DemoMsgForm, SRepairSuccessTitle, "Successful!")                                                                \
    X(DemoMsgForm, SShowReparationReport, "<BR><BR><B>Below are the recoverable items in the RAR archive:</B>")       \
    X(DemoMsgForm, SReportButtonCaption, "&Show Recovered File")                                                     \
    X(DemoMsgForm, SRepairSuccessMessage, "%d item(s) in '%s' have been recovered successfully!")

namespace zeko::app {

// Enumerators follow the list order from 0. kSpecTextCount therefore equals the number of entries,
// 15 here, and sizes the text array.
enum SpecText : int {
#define ZEKO_TEXT_ENUM(section, key, english) key,
    ZEKO_SPEC_TEXTS(ZEKO_TEXT_ENUM)
#undef ZEKO_TEXT_ENUM
    kSpecTextCount
};

class IniFile;

// Returns a reference into a static array. It stays valid for the whole run, but its contents
// change when LoadSpecStrings loads another reader.
const QString &SpecStr(SpecText key);
// A null reader loads nothing and leaves the texts as they were.
void LoadSpecStrings(const IniFile *reader);

}  // namespace zeko::app
