/* A host written in C: the library's header compiles as C and the library links into a C
 * program, including it as an installed host does. Prints what two queries answer on the
 * machine it is given. */
#include <stdio.h>

#include <zebinfo/zebinfo.h>

int main(void) {
    ZEBRESULT stub = ___EXPORTEDSTUB();
    int16_t installed = ZEBISINSTALLED();
    printf("stub=%d installed=%d\n", stub, installed);
    return 0;
}
