[50][80]Hello|world
[120][160]Bye
