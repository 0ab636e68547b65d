// volp's application information and its binding to the library's main.
#include "qobos.h"
#include "volp.h"

// Supplies the descriptor and the entry point that bind this program to the library, with the work
// itself left to volp_main.
extern const appinfo qob_appinfo;
// A const at namespace scope is private to its file by default; the extern declaration above gives
// this one external linkage.
const appinfo qob_appinfo = {
    "VOLP - Make Animation",
    1.0,
    "the QOBOS on Linux project",
    "This is a powerful C64 animation maker, the program reads your 256c greyscale PCX/BMP "
    "images and converts these into VOLP format. Player binaries for the format is available for "
    "both PC and C64, including REU/HDD support. Source images can be both Compressed "
    "PCX/Uncompressed BMP 8BPP or 24BPP(24BPP will be converted to greyscale), but exactly "
    "either one. ",
    "volp [source] [output] [#xWIDTH] [#yHEIGHT] [#nSOURCE FILENAME STYLE] [#bBEGINFRAME] "
    "[#fFORCESIZE] [#dDITHER] [#mMAXIMIZE] [#gBACKGROUND FILLBYTE] [#sSMOOTHING VALUE] "
    "[#pBACKGROUND PICTURE.PCX]",
    3,
    "novidra,",
    kBuildStandard,
};

int qob_appmain(int argc, char** argv);
// Status passes through unchanged, so 4 still tells of skipped frames.
int qob_appmain(int argc, char** argv) { return volp_main(argc, argv); }
