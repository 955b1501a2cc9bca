{ The table benchmarks done by Free Pascal's TDbf, for comparison with bench_dbf_table on
  the same files (bench/dbf-compare runs both).
    tdbf_dbf_bench scan FILE         natural-order scan reading every field's AsString
    tdbf_dbf_bench append FILE N     appends N water-body records to an existing table
    tdbf_dbf_bench go FILE N         N random moves by record number (RecNo)
  Each prints: the command, the count of records handled and the elapsed milliseconds. }
program tdbf_dbf_bench;
{$mode objfpc}{$H+}
uses SysUtils, db, dbf;

var
  T: TDbf;
  I, J, Count, Total: Int64;
  Started: QWord;
  Bytes: Int64;
  S: string;
begin
  T := TDbf.Create(nil);
  T.FilePathFull := ExtractFilePath(ExpandFileName(ParamStr(2)));
  T.TableName := ExtractFileName(ParamStr(2));
  Count := StrToInt64Def(ParamStr(3), 0);
  T.Open;
  Started := GetTickCount64;
  Total := 0;
  Bytes := 0;
  if ParamStr(1) = 'scan' then
  begin
    T.First;
    while not T.EOF do
    begin
      for J := 0 to T.FieldCount - 1 do
        Bytes := Bytes + Length(T.Fields[J].AsString);
      Inc(Total);
      T.Next;
    end;
  end
  else if ParamStr(1) = 'append' then
  begin
    for I := 1 to Count do
    begin
      T.Append;
      S := Format('%.9d%.14d', [I mod 1000, I]);
      T.Fields[0].AsString := S;
      T.Fields[1].AsString := 'Water body name ' + IntToStr(I);
      T.Fields[2].AsString := 'river';
      T.Fields[3].AsString := 'site ' + IntToStr(I mod 977);
      T.Fields[4].AsString := 'left tributary of the river ' + IntToStr(I div 7);
      T.Fields[5].AsString := S;
      T.Fields[6].AsFloat := (I mod 10000) / 100.0;
      T.Fields[7].AsFloat := (I mod 100000) / 8.0;
      T.Fields[8].AsFloat := (I mod 1000000) / 16.0;
      T.Fields[9].AsString := '2';
      T.Fields[11].AsString := '0101';
      T.Fields[12].AsString := 'Employee name';
      T.Fields[13].AsString := '20070131';
      T.Post;
      Inc(Total);
    end;
  end
  else if ParamStr(1) = 'go' then
  begin
    RandSeed := 42;
    J := T.PhysicalRecordCount;
    for I := 1 to Count do
    begin
      T.PhysicalRecNo := 1 + Random(J);
      Inc(Total);
    end;
  end
  else
    Halt(2);
  WriteLn(ParamStr(1), ' ', Total, ' ', GetTickCount64 - Started);
  if Bytes < 0 then
    WriteLn(Bytes);
  T.Close;
  T.Free;
end.
