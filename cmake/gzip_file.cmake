# cmake -DIN=<name in the working folder> -DOUT=<file> -P gzip_file.cmake: <file> is IN gzip-compressed, the same
# bytes every time (no time or name in its header).
file(ARCHIVE_CREATE OUTPUT ${OUT} PATHS ${IN} FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9 MTIME 0)
