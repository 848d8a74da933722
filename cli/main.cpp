// The program's entry where the system hands over UTF-8 words already. A job cut short by any
// signal that would end the program takes its temporary file with it, and is cut back off a file
// it was appended to; the file it was to replace or follow stays as it was; a print is cancelled
// until the queue holds it. Once the job is whole or queued, the run ends as a success. A file
// that outgrows the size limit, and a pipe whose reader has gone, fail their writes, which say
// so, rather than ending the program.
#include <csignal>
#include <initializer_list>

#include "cli/commands.h"
#include "files/file_io.h"

int main(int argc, char** argv)
{
    file_guard_install();
    for (int signal_number : {SIGXFSZ, SIGPIPE}) signal(signal_number, SIG_IGN);
    return cli_main(argc, argv);
}
