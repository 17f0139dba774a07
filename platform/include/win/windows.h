// Everything winhost declares for the programs, in one header: include this, or the
// smaller headers of the areas a file uses.
#pragma once

#include <win/windef.h>
#include <win/kernel.h>
#include <win/dos.h>
#include <win/user.h>
#include <win/gdi.h>
#include <win/dialog.h>
#include <win/mmsystem.h>
#include <win/commdlg.h>
#include <win/help.h>
#include <win/winexec.h>
#include <win/process.h>
