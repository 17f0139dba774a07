// ZEBINFO, the client database "idb\main.idx": a 10-byte file header, then records of a
// 22-byte header and `length` data bytes, up to the end of the file. The three readers walk
// it record by record; every read is bounded by the reader's own buffers, so a short,
// damaged or hostile file ends in 2 and never in a read past a buffer.
#include <cstdint>
#include <cstring>

#include "zebinfo_private.h"

#define DBFILE_SIZE 10
#define RECORD_SIZE 22
#define RECORD_DATA 1024
#define RECORD_MAGIC 0x4552
#define RECFLAG_DELETED 0x0400  // bit 10 of _recflags
#define ZEB_TEXT 256            // texts of ZEBDBExtract: 255 characters and a NUL

#define FROM_CURRENT 1  // _llseek origin

// Record identifiers: group in the high half of the GID, item in the low half.
#define GROUP_SETTINGS 0x1400
#define GROUP_DIALING 0x1402
#define ITEM_VERSION 0x0006
#define ITEM_PHONE 0x000A
#define ITEM_USERLIST 0x0010
#define ITEM_SPEED 0x0011
#define ITEM_NETWORK 0x0013
#define ITEM_COMPORT 0x0015
#define ITEM_DIALMODE 0x0016
#define ITEM_PREFIX_SWITCH 0x0017
#define ITEM_CALLWAIT_SWITCH 0x0018
#define ITEM_MPM 0x002D
#define ITEM_DIAL_PREFIX 0x0000
#define ITEM_CALLWAIT_CODE 0x0004

#define VERSION_WITH_URLS 0x5F
#define PLACEHOLDER_ACCOUNT "New User  "
#define ACCOUNT_NAME 11  // tag_accts.name

static const WORD wSpeedTable[] = {0,     300,   1200,  2400,  4800, 9600,
                                   14400, 19200, 28800, 38400, 57600};
static const char* const lpToneTable[] = {"F", "T"};
static const char* const lpNameTable[] = {"", "Sprint", "Tymnet", "Datapac", "ZEBnet", "TCPIP"};
static const int16_t iBOOLTable[] = {0, 1};

#define TABLE_SIZE(table) (sizeof(table) / sizeof((table)[0]))

// One reader's walk over the file: its own file header, record header and data buffer.
typedef struct tagDBWALK {
    HFILE hFile;
    BYTE dbfile[DBFILE_SIZE];
    BYTE record[RECORD_SIZE];
    BYTE data[RECORD_DATA];
    WORD wGroup;
    WORD wItem;
    WORD wLength;
    WORD wFlags;
} DBWALK;

#define WALK_RECORD 0  // a record header was read
#define WALK_END (-1)  // the end of the file: the walk is complete

static WORD LittleWord(const BYTE* p) {
    return (WORD)(p[0] | (p[1] << 8));
}

DWORD EndianWiz(const BYTE* lpBuf, WORD wLen) {
    DWORD dwValue = 0;
    if (wLen > 4) wLen = 4;
    for (WORD i = 0; i < wLen; i++) dwValue = (dwValue << 8) + lpBuf[i];
    return dwValue;
}

// Opens the database with read access, leaving others free to read and write it, and reads
// its file header. 0, or the reader's result: 3 when it cannot be opened, 2 when it is short.
static ZEBRESULT OpenDatabase(LPCSTR lpszFileSpec, DBWALK* walk) {
    walk->hFile = _lopen(lpszFileSpec, OF_READ | OF_SHARE_DENY_NONE);
    if (walk->hFile == HFILE_ERROR) return ZEB_MISSING;
    if (_lread(walk->hFile, walk->dbfile, DBFILE_SIZE) != DBFILE_SIZE) {
        _lclose(walk->hFile);
        return ZEB_DAMAGED;
    }
    return ZEB_OK;
}

// Reads the next record header: WALK_RECORD, WALK_END, or 2 (the file is closed then).
static int NextRecord(DBWALK* walk) {
    UINT uRead = _lread(walk->hFile, walk->record, RECORD_SIZE);
    if (uRead == 0) return WALK_END;
    if (uRead != RECORD_SIZE || LittleWord(walk->record) != RECORD_MAGIC) {
        _lclose(walk->hFile);
        return ZEB_DAMAGED;
    }
    walk->wItem = LittleWord(walk->record + 2);
    walk->wGroup = LittleWord(walk->record + 4);
    walk->wLength = LittleWord(walk->record + 6);
    walk->wFlags = LittleWord(walk->record + 8);
    return WALK_RECORD;
}

// Reads the data of a wanted record: 0, or 2 with the file closed.
static ZEBRESULT ReadRecordData(DBWALK* walk) {
    if (walk->wLength > RECORD_DATA ||
        _lread(walk->hFile, walk->data, walk->wLength) != walk->wLength) {
        _lclose(walk->hFile);
        return ZEB_DAMAGED;
    }
    return ZEB_OK;
}

// Moves over the data of a record the reader does not want: 0, or 2 with the file closed.
static ZEBRESULT SkipRecordData(DBWALK* walk) {
    if (_llseek(walk->hFile, walk->wLength, FROM_CURRENT) == HFILE_ERROR) {
        _lclose(walk->hFile);
        return ZEB_DAMAGED;
    }
    return ZEB_OK;
}

static BOOL IsRecord(const DBWALK* walk, WORD wGroup, WORD wItem) {
    return walk->wGroup == wGroup && walk->wItem == wItem;
}

ZEBRESULT ZEBIsRegistered(LPCSTR lpszFileSpec) {
    DBWALK walk;
    ZEBRESULT result;
    int status;

    if (!lpszFileSpec) return ZEB_NOT_FOUND;
    if ((result = OpenDatabase(lpszFileSpec, &walk)) != ZEB_OK) return result;

    while ((status = NextRecord(&walk)) == WALK_RECORD) {
        if (IsRecord(&walk, GROUP_SETTINGS, ITEM_USERLIST) && !(walk.wFlags & RECFLAG_DELETED)) {
            if ((result = ReadRecordData(&walk)) != ZEB_OK) return result;
            _lclose(walk.hFile);
            // tag_userlist: a count, then 22-byte tag_accts entries of which only the first
            // name is read. A list without a whole first name holds no account.
            if (walk.wLength < 1 + ACCOUNT_NAME || walk.data[0] == 0) return ZEB_NO;
            char szName[ACCOUNT_NAME + 1];
            memcpy(szName, walk.data + 1, ACCOUNT_NAME);
            szName[ACCOUNT_NAME] = '\0';
            return lstrcmpi(szName, PLACEHOLDER_ACCOUNT) == 0 ? ZEB_NO : ZEB_OK;
        }
        if ((result = SkipRecordData(&walk)) != ZEB_OK) return result;
    }
    if (status != WALK_END) return (ZEBRESULT)status;
    _lclose(walk.hFile);
    return ZEB_NO;
}

ZEBRESULT CheckZEBVer(LPCSTR lpszFileSpec) {
    DBWALK walk;
    ZEBRESULT result;
    int status;

    if (!lpszFileSpec) return ZEB_NOT_FOUND;
    if ((result = OpenDatabase(lpszFileSpec, &walk)) != ZEB_OK) return result;

    while ((status = NextRecord(&walk)) == WALK_RECORD) {
        if (IsRecord(&walk, GROUP_SETTINGS, ITEM_VERSION) && !(walk.wFlags & RECFLAG_DELETED)) {
            if ((result = ReadRecordData(&walk)) != ZEB_OK) return result;
            _lclose(walk.hFile);
            // The level is the second byte; a record too short to hold it is damaged.
            if (walk.wLength < 2) return ZEB_DAMAGED;
            return walk.data[1] < VERSION_WITH_URLS ? ZEB_NO_URL_SUPPORT : ZEB_OK;
        }
        if ((result = SkipRecordData(&walk)) != ZEB_OK) return result;
    }
    if (status != WALK_END) return (ZEBRESULT)status;
    _lclose(walk.hFile);
    return ZEB_NO;
}

// A text record into a 256-byte buffer: the text ends at the first NUL or after the data.
// A longer text is refused rather than cut: a cut phone number would dial another one.
static BOOL CopyRecordText(LPSTR lpszDest, const DBWALK* walk) {
    const void* lpNul = memchr(walk->data, '\0', walk->wLength);
    size_t nLength = lpNul ? (size_t)((const BYTE*)lpNul - walk->data) : walk->wLength;
    if (nLength > ZEB_TEXT - 1) return FALSE;
    memcpy(lpszDest, walk->data, nLength);
    lpszDest[nLength] = '\0';
    return TRUE;
}

static BOOL AppendText(LPSTR lpszDest, LPCSTR lpszText) {
    if (lstrlen(lpszDest) + lstrlen(lpszText) > ZEB_TEXT - 1) return FALSE;
    lstrcat(lpszDest, lpszText);
    return TRUE;
}

ZEBRESULT ZEBDBExtract(LPSTR lpszZIVUPath, LPSTR lpszMPM, LPWORD lpwComPort, LPWORD lpwSpeed,
                       LPSTR lpszPhone, LPSTR lpszNetwork) {
    char szMPM[ZEB_TEXT], szPhone[ZEB_TEXT], szPrefix[ZEB_TEXT], szCallWait[ZEB_TEXT];
    char szDialMode[ZEB_TEXT], szNetwork[ZEB_TEXT], szDialString[ZEB_TEXT];
    WORD wComPort = 0, wSpeed = 0;
    int16_t fPrefix = 0, fCallWait = 0;
    DBWALK walk;
    ZEBRESULT result;
    int status;
    int nPath;
    DWORD dwNumber;

    memset(szMPM, 0, sizeof(szMPM));
    memset(szPhone, 0, sizeof(szPhone));
    memset(szPrefix, 0, sizeof(szPrefix));
    memset(szCallWait, 0, sizeof(szCallWait));
    memset(szDialMode, 0, sizeof(szDialMode));
    memset(szNetwork, 0, sizeof(szNetwork));
    memset(szDialString, 0, sizeof(szDialString));

    if (!lpszZIVUPath) return ZEB_NOT_FOUND;

    // The caller's buffer has room for the database's name after the directory.
    nPath = lstrlen(lpszZIVUPath);
    if (nPath < lstrlen(ZEB_DATABASE) ||
        strcmp(lpszZIVUPath + nPath - lstrlen(ZEB_DATABASE), ZEB_DATABASE) != 0)
        lstrcat(lpszZIVUPath, ZEB_DATABASE);

    if ((result = OpenDatabase(lpszZIVUPath, &walk)) != ZEB_OK) return result;

    // Every wanted record counts, deleted or not; a later one replaces an earlier one. A
    // number outside its table gives the table's "none": speed 0, no network, no dial mode,
    // switch off.
    while ((status = NextRecord(&walk)) == WALK_RECORD) {
        LPSTR lpszText = NULL;
        int nNumber = -1;  // which number record: 0 port, 1 speed, 2 network, 3 mode, 4, 5 switches

        if (walk.wGroup == GROUP_SETTINGS) {
            switch (walk.wItem) {
                case ITEM_MPM:
                    lpszText = szMPM;
                    break;
                case ITEM_PHONE:
                    lpszText = szPhone;
                    break;
                case ITEM_COMPORT:
                    nNumber = 0;
                    break;
                case ITEM_SPEED:
                    nNumber = 1;
                    break;
                case ITEM_NETWORK:
                    nNumber = 2;
                    break;
                case ITEM_DIALMODE:
                    nNumber = 3;
                    break;
                case ITEM_PREFIX_SWITCH:
                    nNumber = 4;
                    break;
                case ITEM_CALLWAIT_SWITCH:
                    nNumber = 5;
                    break;
            }
        } else if (walk.wGroup == GROUP_DIALING) {
            if (walk.wItem == ITEM_DIAL_PREFIX) lpszText = szPrefix;
            if (walk.wItem == ITEM_CALLWAIT_CODE) lpszText = szCallWait;
        }
        if (!lpszText && nNumber < 0) {
            if ((result = SkipRecordData(&walk)) != ZEB_OK) return result;
            continue;
        }
        if ((result = ReadRecordData(&walk)) != ZEB_OK) return result;
        if (lpszText) {
            if (!CopyRecordText(lpszText, &walk)) {
                _lclose(walk.hFile);
                return ZEB_DAMAGED;
            }
            continue;
        }
        dwNumber = EndianWiz(walk.data, walk.wLength);
        switch (nNumber) {
            case 0:
                wComPort = LOWORD(dwNumber);
                break;
            case 1:
                wSpeed = dwNumber < TABLE_SIZE(wSpeedTable) ? wSpeedTable[dwNumber] : 0;
                break;
            case 2:
                lstrcpy(szNetwork, dwNumber < TABLE_SIZE(lpNameTable) ? lpNameTable[dwNumber] : "");
                break;
            case 3:
                lstrcpy(szDialMode,
                        dwNumber < TABLE_SIZE(lpToneTable) ? lpToneTable[dwNumber] : "");
                break;
            case 4:
                fPrefix = dwNumber < TABLE_SIZE(iBOOLTable) ? iBOOLTable[dwNumber] : 0;
                break;
            case 5:
                fCallWait = dwNumber < TABLE_SIZE(iBOOLTable) ? iBOOLTable[dwNumber] : 0;
                break;
        }
    }
    if (status != WALK_END) return (ZEBRESULT)status;
    _lclose(walk.hFile);

    // The dial string: mode letter, prefix when switched on, call-waiting code when switched
    // on, the number. One that does not fit is refused rather than dialled cut short.
    lstrcpy(szDialString, szDialMode);
    if (fPrefix && !AppendText(szDialString, szPrefix)) return ZEB_DAMAGED;
    if (fCallWait && !AppendText(szDialString, szCallWait)) return ZEB_DAMAGED;
    if (!AppendText(szDialString, szPhone)) return ZEB_DAMAGED;

    if (lpszMPM) lstrcpy(lpszMPM, szMPM);
    if (lpszPhone) lstrcpy(lpszPhone, szDialString);
    if (lpszNetwork) lstrcpy(lpszNetwork, szNetwork);
    if (lpwComPort) *lpwComPort = wComPort;
    if (lpwSpeed) *lpwSpeed = wSpeed;
    return ZEB_OK;
}
