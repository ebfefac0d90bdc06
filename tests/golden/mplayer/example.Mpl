125,200,0,Hello|world
300,400,0,Bye
