/dev/fd/3: line 285: ./mecdump_fuzz: No such file or directory
exit 127
