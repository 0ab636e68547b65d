// The program's main: every program supplies only qob_appinfo and qob_appmain.
#include "qobos.h"

extern const appinfo qob_appinfo;
int qob_appmain(int argc, char** argv);

int main(int argc, char** argv) { return qobapp_main(argc, argv, &qob_appinfo, qob_appmain); }
