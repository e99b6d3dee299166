// The framework's texts: every text the program's own windows show, one process-wide
// variable per language-file key, each with its built-in English default.
#pragma once

#include <QString>

// X(section, key, English default) in reading order.
#define ZEKO_ZARN_TEXTS(X)                                                                                            \
    X(MainForm, SRepairTabCaption, "&Repair")                                                                         \
    X(MainForm, SBatchRepairTabCaption, "&Batch Repair")                                                              \
    X(MainForm, SOptionsTabCaption, "&Options")                                                                       \
    X(MainForm, SAboutTabCaption, "&About")                                                                           \
    X(MainForm, SSelSrcFileLabel, "Select &RAR file to be repaired:")                                                 \
    X(MainForm, SSelDstFileLabel, "Repair and extract the items to directory:")                                       \
    X(MainForm, SStartRepairCaption, "&Start Repair")                                                                 \
    X(MainForm, SStopRepairCaption, "&Stop Repair")                                                                   \
    X(MainForm, SGaugePercentCompleted, "%u%% completed")                                                             \
    X(MainForm, SConsumedTimePromptLabel, "Time consumed:  ")                                                         \
    X(MainForm, SConsumedTimeLabel, "'%d day(s) 'h' hour(s) 'n' minute(s) '")                                         \
    X(MainForm, SRepairLogPrompt, "Repair process log:")                                                              \
    X(MainForm, SSaveLogCaption, "Save &Log")                                                                         \
    X(MainForm, SLogFileFilter, "Log files (*.log)|*.log")                                                            \
    X(MainForm, SIncludeSysInfo, "Include S&ystem Information")                                                       \
    X(MainForm, SFacebookCaption, "&Follow us on Facebook")                                                           \
    X(MainForm, SFeedbackCaption, "&Feedback")                                                                        \
    X(MainForm, SBatchFileListPromptLabel, "&List of files to be repaired:")                                          \
    X(MainForm, SBatchSrcFileNameColumn, "Source File Name")                                                          \
    X(MainForm, SBatchDstFileNameColumn, "Target File Name")                                                          \
    X(MainForm, SBatchRepairStatusColumn, "Repair Status")                                                            \
    X(MainForm, SAddFilesCaption, "Ad&d Files")                                                                       \
    X(MainForm, SSearchFilesCaption, "Se&arch Files")                                                                 \
    X(MainForm, SRemoveFilesCaption, "Rem&ove Files")                                                                 \
    X(MainForm, SRemoveAllCaption, "Remov&e All")                                                                     \
    X(MainForm, SOptionsSubTabCaption, "Op&tions")                                                                    \
    X(MainForm, SAdvancedOptionsSubTabCaption, "Ad&vanced Options")                                                   \
    X(MainForm, STempDirPromptLabel, "Dire&ctory for temporary files:")                                               \
    X(MainForm, SInternalBufSizeLabel, "I&nternal Processing Buffer Size:")                                           \
    X(MainForm, SSizeByteUnit, "Bytes")                                                                               \
    X(MainForm, SAutoUpdate, "&Auto check and apply product updates")                                                 \
    X(MainForm, SLanguagePromptLabel, "&Language:")                                                                   \
    X(MainForm, SVersionPrompt, "Version:")                                                                           \
    X(MainForm, SCopyright, "Copyright \u00a9 2006-%d Quorvane Software. All rights reserved.")                       \
    X(MainForm, SHomepagePrompt, "Product Homepage:")                                                                 \
    X(MainForm, SSupportCenterPrompt, "Support Center:")                                                              \
    X(MainForm, SSupportEmailPrompt, "Support E-Mail:")                                                               \
    X(MainForm, SCopyrightNotice1, "Warning: this computer program is protected by copyright law and international " \
                                   "treaties. ")                                                                      \
    X(MainForm, SCopyrightNotice2, "Unauthorized reproduction or distribution of this program, or any portion of "   \
                                   "it, may result in severe civil and criminal penalties, ")                         \
    X(MainForm, SCopyrightNotice3, "and will be prosecuted to the maximum extent possible under the law.")            \
    X(WarningMessages, SFileExistWarning, "Warning 1: A file named '%s' already exists. Overwrite it?")               \
    X(WarningMessages, SDstFileExtWarning, "Warning 2: Extension of destination file '%s' is invalid! Still proceed?") \
    X(WarningMessages, SFreeSpacesNotEnoughForDstWarning,                                                             \
      "Warning 3: Free spaces on drive '%s' may not be enough for destination file '%s'! Still proceed?")             \
    X(WarningMessages, SPathNotExistWarning,                                                                          \
      "Warning 4: The path '%s' for destination file '%s' does not exist. Create it?")                                \
    X(WarningMessages, SFreeSpacesNotEnoughForTempFileWarning,                                                        \
      "Warning 7: Free spaces on drive '%s' may not be enough for temporary files! Still proceed?")                   \
    X(WarningMessages, SAbortRepairWarning, "The repair process is still in progress. Are you sure to abort it?")     \
    X(WarningMessages, SAbortBatchRepairWarning,                                                                      \
      "The batch repair process is still in progress. Are you sure to abort it?")                                     \
    X(ErrorMessages, SOpenFileError, "Cannot open file '%s'!")                                                        \
    X(ErrorMessages, SCreateDirError, "Cannot create the directory '%s'!")                                            \
    X(ErrorMessages, SEmptySrcFileError, "Please select or input the file to be repaired!")                           \
    X(ErrorMessages, SSrcFileNotExistError, "'%s' does not exist! Please select an existing file!")                   \
    X(ErrorMessages, SEmptyDstFileError, "Please input the fixed file name!")                                         \
    X(ErrorMessages, SAddLogLineError, "Error 1: Fail to add log line. Ignore it.")                                   \
    X(MiscMessages, SFOpenRunError, "Cannot open the directory '%s'!")                                                \
    X(MiscMessages, SResultDirectory, "The result is in '%s'.")                                                       \
    X(BatchRepair, SAddFileToList, "Please add files to the list first!")                                             \
    X(BatchRepair, SFileExistInList, "File already exists in the list!")                                              \
    X(BatchRepair, SNumberOfFilesRepaired, "%d file(s) repaired successfully.")                                       \
    X(BatchRepair, SStatusNotRepaired, "Not Repaired")                                                                \
    X(BatchRepair, SStatusFailed, "Failed")                                                                           \
    X(BatchRepair, SStatusSuccess, "Successful")                                                                      \
    X(BatchRepair, SStatusAborted, "Aborted")                                                                         \
    X(BatchRepair, SStatusSkipped, "Skipped")                                                                         \
    X(TempDirectory, SSelectTempDirectory, "Select directory for temporary files:")                                   \
    X(TempDirectory, SCreateTempDirPrompt, "Temporary directory '%s' does not exist! Create it now?")                 \
    X(TempDirectory, SCreateTempDirError, "Cannot create temporary directory '%s'!")                                  \
    X(MainFormHint, SbtnRepairTabHint, "Repair a single RAR file")                                                    \
    X(MainFormHint, SbtnBatchRepairTabHint, "Repair a batch of RAR files")                                            \
    X(MainFormHint, SbtnOptionsTabHint, "Set repair options")                                                         \
    X(MainFormHint, SbtnAboutTabHint, "Detailed information about the product")                                       \
    X(MainFormHint, StxtSrcFileHint, "Input RAR file to be repaired")                                                 \
    X(MainFormHint, SbtnSrcMoreHint, "Browse and select RAR file to be repaired")                                     \
    X(MainFormHint, SbtnSrcSearchHint, "Search RAR file to be repaired on local computer")                            \
    X(MainFormHint, StxtDstFileHint, "Input output fixed RAR file")                                                   \
    X(MainFormHint, SbtnDstMoreHint, "Browse and select fixed RAR file")                                              \
    X(MainFormHint, SbtnAddFilesHint, "Add one or multiple RAR files to list")                                        \
    X(MainFormHint, SbtnSearchFilesHint, "Search and add one or multiple RAR files to list")                          \
    X(MainFormHint, SbtnRemoveFilesHint, "Remove selected RAR files from list")                                       \
    X(MainFormHint, SbtnRemoveAllHint, "Remove all RAR files in list")                                                \
    X(MainFormHint, SchkIncludeSysInfoHint, "Include system information in the log file")                             \
    X(SearchForm, SSearchTitle, "Search for RAR files to be repaired")                                                \
    X(SearchForm, SSearchFileNamePrompt, "S&earch for files named:")                                                  \
    X(SearchForm, SSearchFileFilter, "RAR files (*.rar)|*.rar|Self extracting files (*.exe)|*.exe")                   \
    X(SearchForm, SSearchInPrompt, "&Search in:")                                                                     \
    X(SearchForm, SDefaultSearchDirItem, "Local Harddrives (%s)")                                                     \
    X(SearchForm, SSelDirDlgCaption, "Select Directory:")                                                             \
    X(SearchForm, SSearchSubDirs, "Search Su&bfolders")                                                               \
    X(SearchForm, SStartSearchCaption, "&Start Search")                                                               \
    X(SearchForm, SStopSearchCaption, "&Stop Search")                                                                 \
    X(SearchForm, SAdvOptionsPrompt, "Advanced O&ptions")                                                             \
    X(SearchForm, SAdvOptionsFileSize, "File Size")                                                                   \
    X(SearchForm, SAdvOptionsAtLeast, "A&t least")                                                                    \
    X(SearchForm, SAdvOptionsAtMost, "At &most")                                                                      \
    X(SearchForm, SSizeKBUnit, "KB")                                                                                  \
    X(SearchForm, SAdvOptionsFileAttr, "File Attributes")                                                             \
    X(SearchForm, SAdvOptionsReadOnly, "Re&ad only")                                                                  \
    X(SearchForm, SAdvOptionsHidden, "Hidde&n")                                                                       \
    X(SearchForm, SAdvOptionsSystem, "S&ystem")                                                                       \
    X(SearchForm, SAdvOptionsArchive, "Archi&ve")                                                                     \
    X(SearchForm, SAdvOptionsFileTime, "File Time")                                                                   \
    X(SearchForm, SAdvOptionsCreatedIn, "C&reated in")                                                                \
    X(SearchForm, SAdvOptionsLastAccessedIn, "&Last Accessed in")                                                     \
    X(SearchForm, SAdvOptionsModifiedIn, "Mo&dified in")                                                              \
    X(SearchForm, SDays, "days")                                                                                      \
    X(SearchForm, SFoundFileCount, "%d file(s) found")                                                                \
    X(SearchForm, SCurSearchDirPrompt, "Current search in: ")                                                         \
    X(SearchForm, SSearchResultsPrompt, "Search Res&ults:")                                                           \
    X(SearchForm, SSearchResultNameCol, "File Name")                                                                  \
    X(SearchForm, SSearchResultDirCol, "Directory")                                                                   \
    X(SearchForm, SSearchResultSizeCol, "Size(bytes)")                                                                \
    X(SearchForm, SSearchResultCreatedCol, "Created")                                                                 \
    X(SearchForm, SSearchResultLastAccessedCol, "Last Accessed")                                                      \
    X(SearchForm, SSearchResultLastModifiedCol, "Last Modified")                                                      \
    X(SearchForm, SAddSelectedCaption, "&Add Selected")                                                               \
    X(SearchForm, SSelectAllCaption, "&Select All")                                                                   \
    X(SearchForm, SUnselectAllCaption, "&Unselect All")                                                               \
    X(SearchFormMessages, SInvalidMinMaxFileSize,                                                                     \
      "For file size, at least value must be less than or equal to at most value! Please correct the values!")       \
    X(SearchFormMessages, SSearchCancelled, "Search is cancelled by the user!")                                       \
    X(SearchFormMessages, SSearchCompleted, "Search is completed. %d file(s) found.")                                 \
    X(SearchFormMessages, SSelSearchFile, "Please select the file(s) to be repaired from the search results!")        \
    X(SearchFormMessages, SCancelSearchConfirm, "Cancel the current search and close the search window?")             \
    X(SearchFormHints, ScmbDirectoryHint, "Select or input the folder where file is searched")                        \
    X(SearchFormHints, SbtnSelectDirHint, "Browse and select the folder where file is searched")                      \
    X(SearchFormHints, SbtnAdvOptionsHint, "Show/Hide advanced search options")                                       \
    X(SearchFormHints, SgbFileSizeHint, "Search criteria on file size")                                               \
    X(SearchFormHints, SchkFileMinSizeHint, "If selected, file size must >= xxx KB")                                  \
    X(SearchFormHints, SchkFileMaxSizeHint, "If selected, file size must <= xxx KB")                                  \
    X(SearchFormHints, SgbFileAttrHint, "Search criteria on file attributes")                                         \
    X(SearchFormHints, SchkFileReadOnlyAttrHint, "If selected, file must be read-only")                               \
    X(SearchFormHints, SchkFileHiddenAttrHint, "If selected, only hidden file will be searched")                      \
    X(SearchFormHints, SchkFileSystemAttrHint, "If selected, only system file will be searched")                      \
    X(SearchFormHints, SchkFileArchiveAttrHint, "If selected, only archive file will be searched")                    \
    X(SearchFormHints, SgbFileTimeHint, "Search criteria on file time")                                               \
    X(SearchFormHints, SchkFileCreatedTimeHint, "If selected, file must be created in specified days")                \
    X(SearchFormHints, SchkFileLastAccessedTimeHint, "If selected, file is last accessed in specified days")          \
    X(SearchFormHints, SchkFileModifiedTimeHint, "If selected, file must be modified in specified days")              \
    X(SearchFormHints, SSearchbtnAddSelectedHint, "Close search window and add selected found files")                 \
    X(SearchFormHints, SSearchbtnSelectAllHint, "Select all found files")                                             \
    X(SearchFormHints, SSearchbtnUnselectAllHint, "Unselect all found files")                                         \
    X(SearchFormHints, SSearchbtnCloseHint, "Close search window without adding any found files")                     \
    X(AutoUpdate, SCheckUpdateFormTitle, "Check for Update...")                                                       \
    X(AutoUpdate, SCheckUpdatePrompt, "Check for product updates. Please wait ...")                                   \
    X(AutoUpdate, SNewVersionFormTitle, "New Version Available")                                                      \
    X(AutoUpdate, SNewVersionAvailablePrompt,                                                                         \
      "<B>A new version(%s) is available. Please find the what's new information below:</B>")                        \
    X(AutoUpdate, SUpgradePrompt, "<B>Would you like to upgrade to the latest version?</B>")                          \
    X(AutoUpdate, SNoWhatsNewInfoAvailable, "Sorry but no what's new information available!")                         \
    X(AutoUpdate, SDownloadFormTitle, "Download File...")                                                             \
    X(AutoUpdate, SDownloadProgress, "Download file from %s ...<BR><BR><B>%.0n bytes downloaded</B>")                 \
    X(AutoUpdate, SAbortDownloadPrompt, "Would you like to abort the download process?")                              \
    X(AutoUpdate, SDownloadSuccessfully,                                                                              \
      "Download completed successfully. Would you like to install the latest version now?")                           \
    X(AutoUpdate, SDownloadFailed, "Error: Download failed!")                                                         \
    X(AutoUpdate, SLaunchEXEError, "Error: Cannot launch the installer!")                                             \
    X(CommonButtons, SCloseCaption, "&Close")                                                                         \
    X(CommonButtons, SYesCaption, "&Yes")                                                                             \
    X(CommonButtons, SNoCaption, "&No")                                                                               \
    X(CommonButtons, SAbortCaption, "&Abort")                                                                         \
    X(CommonButtons, SHelpCaption, "&Help")                                                                           \
    X(RepairLog, SInfoSectionTitle, "Version, system and setting information:")                                       \
    X(RepairLog, SLogSectionTitle, "Log:")                                                                            \
    X(RepairLog, SRepairStart, "Start repair process ...")                                                            \
    X(RepairLog, SRepairEnd, "Repair process completes.")                                                             \
    X(RepairLog, SRepairSrcFile, "File to be repaired: '%s'; File size: %.0n bytes")                                  \
    X(RepairLog, SRepairDstFile, "Output fixed file as: '%s'")                                                        \
    X(RepairLog, SRepairAbort, "Abort repairing file '%s'.")                                                          \
    X(RepairLog, SRepairSkip, "Skip repairing file '%s'.")                                                            \
    X(RepairLog, SRepairFail, "Fail to repair file '%s'!")                                                            \
    X(RepairLog, SRepairUserAbort, "User aborts the repair process.")                                                 \
    X(RepairLog, SBatchRepairStart, "Start batch repair process ...")                                                 \
    X(RepairLog, SBatchRepairEnd, "Batch repair process completes.")                                                  \
    X(RepairLog, SBatchRepairAbort, "Batch repair process aborts.")                                                   \
    X(RepairLog, SBatchRepairFileCount, "Total file(s) to be repaired: %d.")                                          \
    X(RepairLog, SConsumedTime,                                                                                       \
      "'Consumed time: %d day(s) 'h' hour(s) 'n' minute(s) 's' second(s) 'z' millisecond(s).'")                       \
    X(RepairLog, SBatchConsumedTime,                                                                                  \
      "'Batch repair consumed time: %d day(s) 'h' hour(s) 'n' minute(s) 's' second(s) 'z' millisecond(s).'")

namespace zeko::app {

// Expands the same list as kDefinitions, keeping only the key. Each enumerator's value is
// therefore its position in that list: SRepairTabCaption is 0 and SBatchRepairTabCaption is 1. A
// text added, removed or moved in the macro changes the enum and the definitions together.
// kZarnTextCount follows the last key and so equals the number of texts. The enum is unscoped, so
// keys such as SCopyrightNotice1 are named directly inside zeko::app.
enum ZarnText : int {
// Drops the section and the English default; only the key becomes an enumerator.
#define ZEKO_TEXT_ENUM(section, key, english) key,
    ZEKO_ZARN_TEXTS(ZEKO_TEXT_ENUM)
#undef ZEKO_TEXT_ENUM
    kZarnTextCount
};

// A forward declaration is enough, because LoadZARNStrings takes only a pointer to it.
class IniFile;

// The current text of a key; empty before the first load.
const QString &ZarnStr(ZarnText key);

// The legal notice of the About page: its three parts joined.
const QString &CopyrightNotice();

// Reads every framework text from reader, each with its English default. Does nothing
// without a reader.
void LoadZARNStrings(const IniFile *reader);

}  // namespace zeko::app
