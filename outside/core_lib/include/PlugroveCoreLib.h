#pragma once
/// The extension-management core library: installs, removes, enables, disables, lists and updates
/// extension packages ("vxq" and "vqr" files) in a per-user store and a store for all users.
///
/// Texts are 8-bit and NUL-terminated, handles int32, counts unsigned 32-bit. Every function returns an
/// int32 status (below 0 = failure) except PlugroveGetMessage, PlugroveIsSignInFreePackage and PlugroveIsProd.

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define PLUGROVE_API __attribute__((visibility("default")))
#else
#define PLUGROVE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// The caller-owned context block given to PlugroveInit and the offsets of its parts.
enum {
    kPlugroveContextSize = 80,
    kPlugroveInstallContext = 12,
    kPlugroveEnableContext = 44,
    kPlugroveDisableContext = 56,
    kPlugroveRemoveContext = 68
};

/// A product display name or product name buffer.
enum { kPlugroveProductTextSize = 64 };
typedef char PlugroveProductText[kPlugroveProductTextSize];

/// Extension metadata record (8,892 bytes).
typedef struct PlugroveExtensionMetadata {
    int32_t handle;              /* 0 */
    char name[512];              /* 4 */
    char version[256];           /* 516 */
    char productNames[1056];     /* 772: product names separated by ";" */
    int32_t enabled;             /* 1828: non-zero = enabled */
    int32_t allUsers;            /* 1832: non-zero = installed for all users */
    char installPath[4096];      /* 1836 */
    char reserved[2448];         /* 5932 */
    char id[256];                /* 8380 */
    char storeName[256];         /* 8636 */
} PlugroveExtensionMetadata;

/// Update record (6,472 bytes).
typedef struct PlugroveUpdateInfo {
    int32_t handle;              /* 0 */
    int32_t allUsers;            /* 4 */
    char name[256];              /* 8 */
    char version[256];           /* 264: the version of the update */
    char id[256];                /* 520 */
    char installedVersion[256];  /* 776 */
    char packagePath[4096];      /* 1032 */
    char reserved[1344];         /* 5128 */
} PlugroveUpdateInfo;

/// Statuses of the library.
enum {
    kPlugroveOk = 0,
    kPlugroveReplaced = 1,          /* installed over the same version */
    kPlugroveAlreadyInitialized = 2,
    kPlugroveInvalidArgument = -2,
    kPlugroveInvalidContext = -3,
    kPlugroveNotInitialized = -4,
    kPlugrovePackageNotFound = -5,
    kPlugrovePackageDamaged = -6,
    kPlugroveManifestMissing = -7,
    kPlugroveManifestInvalid = -8,
    kPlugroveEntryEscapes = -9,
    kPlugroveEntryIsLink = -10,
    kPlugroveUnsupportedPackage = -11,
    kPlugroveNoCompatibleProduct = -12,
    kPlugroveNewerInstalled = -13,
    kPlugroveExtensionNotFound = -14,
    kPlugroveInvalidHandle = -15,
    kPlugroveStoreBusy = -16,
    kPlugroveStoreWriteFailed = -17,
    kPlugroveRegistryDamaged = -18,
    kPlugroveBufferTooSmall = -19,
    kPlugroveProductDataDamaged = -20, /* Products.json cannot be read by this user or is damaged */
    kPlugroveInvalidLocale = -21,
    kPlugroveUnknownLoggingLevel = -22,
    kPlugroveEncryptedSkipped = -23,
    kPlugroveNoUpdate = -24,
    kPlugroveUpdateCheckNotRun = -25,
    kPlugroveEntryEncrypted = -26,
    kPlugroveInstalledForAllUsers = -27,
    kPlugrovePackageTooLarge = -28,
    kPlugroveInvalidCredentials = -30,
    kPlugroveSignInRequired = -31,
    kPlugroveUnknownProduct = -32,
    kPlugroveStoreNotWritable = -33, /* this user may not change the store (its lock file or folder) */
    kPlugroveBadSetting = -34,       /* PLUGROVE_MAX_EXTRACTED_BYTES is not a positive number of bytes */
    kPlugroveStoreFolderUnsafe = -35, /* the store's "staging" or "trash" is a link or a file, not its folder */
    kPlugrovePackageUnreadable = -36, /* the package file, or a folder on its path, denies this user */
    kPlugroveNotForAllUsers = -424
};

PLUGROVE_API int32_t PlugroveInit(const char* locale, const char* family, const char* callerName,
                                  const char* callerVersion, void* context);
PLUGROVE_API int32_t PlugroveTerminate(void);

PLUGROVE_API int32_t PlugroveInstallExtension(const char* path, void* context, int32_t* handle);
PLUGROVE_API int32_t PlugroveInstallExtensionForAll(const char* path, void* context);
PLUGROVE_API int32_t PlugroveGetExtensionHandleByName(const char* name, int32_t* handle);
PLUGROVE_API int32_t PlugroveRemoveExtension(int32_t handle, void* context);
PLUGROVE_API int32_t PlugroveRemoveExtensionForAll(const char* name, void* context);
PLUGROVE_API int32_t PlugroveEnableExtension(int32_t handle, void* context);
PLUGROVE_API int32_t PlugroveDisableExtension(int32_t handle, void* context);

/// With a null buffer: *outSize := the size the text needs (terminator included).
/// With a buffer: fills it when size is enough, else kPlugroveBufferTooSmall.
PLUGROVE_API int32_t PlugroveGetExtensionName(int32_t handle, uint32_t size, char* buffer, uint32_t* outSize);
PLUGROVE_API int32_t PlugroveGetExtensionVersion(int32_t handle, uint32_t size, char* buffer, uint32_t* outSize);

PLUGROVE_API int32_t PlugroveGetCountOfProduct(uint32_t* count);
PLUGROVE_API int32_t PlugroveGetProductsList(uint32_t count, PlugroveProductText* displayNames);
PLUGROVE_API int32_t PlugroveGetCountOfProductVersions(uint32_t* count, const char* family);
PLUGROVE_API int32_t PlugroveGetProductVersionsList(uint32_t count, PlugroveProductText* displayNames,
                                                    const char* family);
PLUGROVE_API int32_t PlugroveGetExtensionCountOfProductByDisplayName(const char* displayName, uint32_t* count);
PLUGROVE_API int32_t PlugroveGetExtensionsListOfProductByDisplayName(const char* displayName, uint32_t count,
                                                                     int32_t* handles);
/// *state := 1 when enabled, 0 when disabled.
PLUGROVE_API int32_t PlugroveGetExtensionStatus(int32_t handle, int32_t* state);
PLUGROVE_API int32_t PlugroveGetExtensionMetadataStruct(int32_t handle, PlugroveExtensionMetadata* record);
/// An empty product name means that no product has that display name.
PLUGROVE_API int32_t PlugroveGetProductNameByProductDisplayName(const char* displayName, char* productName);

PLUGROVE_API int32_t PlugroveStartCheckUpdate(void);
PLUGROVE_API int32_t PlugroveWaitUpdateComplete(void);
PLUGROVE_API int32_t PlugroveGetCountOfUpdateExtByProduct(const char* productName, uint32_t* count);
PLUGROVE_API int32_t PlugroveGetUpdateInfoByProduct(const char* productName, uint32_t count,
                                                    PlugroveUpdateInfo* records);
PLUGROVE_API int32_t PlugroveGetUpdateInfoByExtId(int32_t handle, PlugroveUpdateInfo* record);
PLUGROVE_API int32_t PlugroveUpdateExtension(int32_t handle, void* reserved);

PLUGROVE_API int32_t PlugroveSetZeidCredentials(const char* accessToken, const char* tokenType,
                                                const char* accountID, const char* profileData);
/// "all", "info" or "warning".
PLUGROVE_API int32_t PlugroveSetLoggingLevel(const char* level);
PLUGROVE_API int32_t PlugroveSetSkipEncrypted(bool skip);
PLUGROVE_API int32_t PlugroveSetIsFromDir(bool fromDir);

/// Whether installing the package at path never needs sign-in, whatever its manifest says: a "vqr" package
/// (the extension in any case, "PKG.VQR" too). A path without an extension ("ab") is no such package.
PLUGROVE_API bool PlugroveIsSignInFreePackage(const char* path);
/// Writes a caller's own failure to the library's journal as a warning: "<action> <value>: <reason>" (without
/// the value when it is null or empty), the value escaped and cut as in the library's own lines.
/// kPlugroveInvalidArgument when action or reason is null.
PLUGROVE_API int32_t PlugroveJournalFailure(const char* action, const char* value, const char* reason);

/// The text of a status; owned by the library.
PLUGROVE_API const char* PlugroveGetMessage(int32_t status);
/// Whether the production sign-in service is used.
PLUGROVE_API bool PlugroveIsProd(void);

#ifdef __cplusplus
}
#endif
