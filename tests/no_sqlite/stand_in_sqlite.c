/* A library by SQLite's name that holds none of its functions: what the
   program finds when its installation has lost or broken SQLite. */
int selvora_not_sqlite = 0;
