/*
 * Maps each status code of the library to a fixed English message for callers of the C interface.
 * The messages are string literals, so the returned pointers stay valid for the whole process and
 * the caller must not free them. Any value that no case names gives "Unknown status".
 */
#include "PlugroveCoreLib.h"

// Exported with C linkage so that callers outside C++ can look up a message by its status number.
extern "C" PLUGROVE_API const char* PlugroveGetMessage(int32_t status)
{
    switch (status) {
    case kPlugroveOk: return "Success";
    // A success status that Store::Install returns when the installed version compares equal to
    // the package's version.
    case kPlugroveReplaced: return "Success: the same version was installed again";
    case kPlugroveAlreadyInitialized: return "The core library is already initialized";
    case kPlugroveInvalidArgument: return "Invalid argument";
    case kPlugroveInvalidContext: return "Invalid context";
    case kPlugroveNotInitialized: return "The core library is not initialized";
    case kPlugrovePackageNotFound: return "The package file was not found";
    case kPlugrovePackageUnreadable: return "The package file cannot be read by this user";
    case kPlugrovePackageDamaged: return "The package is damaged";
    case kPlugroveManifestMissing: return "The package has no manifest";
    case kPlugroveManifestInvalid: return "The package manifest is invalid";
    case kPlugroveEntryEscapes: return "A package entry lies outside the extension folder";
    case kPlugroveEntryIsLink: return "The package holds a link";
    case kPlugroveUnsupportedPackage: return "The file is not a vxq or vqr package";
    case kPlugroveNoCompatibleProduct: return "No product of the extension is installed";
    case kPlugroveNewerInstalled: return "A newer version of the extension is installed";
    case kPlugroveExtensionNotFound: return "The extension was not found";
    case kPlugroveInvalidHandle: return "Invalid extension handle";
    case kPlugroveStoreBusy: return "The extension store is busy";
    case kPlugroveStoreWriteFailed: return "The extension store cannot be written";
    case kPlugroveRegistryDamaged: return "The extension registry is damaged";
    case kPlugroveBufferTooSmall: return "The buffer is too small";
    case kPlugroveProductDataDamaged: return "The product data cannot be read or is damaged";
    case kPlugroveInvalidLocale: return "Invalid locale";
    case kPlugroveUnknownLoggingLevel: return "Unknown logging level";
    // PackageRules::skipEncrypted chooses between this status and kPlugroveEntryEncrypted: when it
    // is set, an encrypted entry skips the package instead of refusing it.
    case kPlugroveEncryptedSkipped: return "The package is encrypted and was skipped";
    case kPlugroveNoUpdate: return "No update is available for the extension";
    case kPlugroveUpdateCheckNotRun: return "The update check has not completed";
    case kPlugroveEntryEncrypted: return "The package holds an encrypted entry";
    case kPlugroveInstalledForAllUsers: return "The extension is installed for all users";
    case kPlugrovePackageTooLarge: return "The package is larger than allowed";
    case kPlugroveInvalidCredentials: return "Invalid sign-in credentials";
    case kPlugroveSignInRequired: return "Sign-in is required to install this extension";
    case kPlugroveUnknownProduct: return "Unknown product";
    // Store::TakeLock picks this status when the lock file cannot be opened for a permission
    // reason, and picks kPlugroveStoreBusy when the file opens but the lock is held.
    case kPlugroveStoreNotWritable: return "The extension store is not writable by this user";
    case kPlugroveBadSetting:
        // Names the setting that MaxExtractedBytesSetting reads; values such as "0", "-1" or
        // "10KB" lead here.
        return "PLUGROVE_MAX_EXTRACTED_BYTES is not a positive decimal number of bytes";
    case kPlugroveStoreFolderUnsafe:
        // Store::CheckWorkFolders returns this when "staging", "trash" or a folder named by a
        // change record exists but is not a plain folder.
        return "A working folder of the extension store is a link or a file, not a folder of the store";
    case kPlugroveNotForAllUsers: return "The extension cannot be installed for all users";
    // A status that no case above names, for example one from a newer caller, still gets a
    // readable text, never null.
    default: return "Unknown status";
    }
}
