// Reads one spreadsheet file into its table as the programs do and prints how many records it
// holds, the header's included: the reader's whole process, which csv_process.py sets beside
// python's csv module doing the same.
#include <cstdio>

#include "engine/csv.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: csv_count FILE\n");
        return 2;
    }
    csv_table table = {};
    char msg[256];
    if (csv_read_file(&table, argv[1], msg, sizeof msg) != ERR_OK) {
        fprintf(stderr, "csv_count: %s\n", msg);
        return 2;
    }
    printf("%lld\n", (long long)table.rows + 1);
    csv_table_clear(&table);
    return 0;
}
