{ A small program over Free Pascal's TDbf, an independent dBase implementation, that the
  interoperability tests run against files of our engine.
    tdbf_peer read FILE          one line per visible record: RecNo, then each field's
                                 AsString, separated by tabs
    tdbf_peer write FILE [LEVEL] a new table (TDbf table level, default 3 = dBase III)
                                 ID C(23), LEN float, CNT integer with three records,
                                 the second one deleted
    tdbf_peer append FILE TEXT   appends one record whose first field is TEXT }
program tdbf_peer;
{$mode objfpc}{$H+}
uses SysUtils, db, dbf;

procedure AddRecord(T: TDbf; const Id: string; Len: Double; Cnt: Integer);
begin
  T.Append;
  T.FieldByName('ID').AsString := Id;
  T.FieldByName('LEN').AsFloat := Len;
  T.FieldByName('CNT').AsInteger := Cnt;
  T.Post;
end;

var
  T: TDbf;
  I: Integer;
  Line: string;
begin
  T := TDbf.Create(nil);
  try
    T.FilePathFull := ExtractFilePath(ExpandFileName(ParamStr(2)));
    T.TableName := ExtractFileName(ParamStr(2));
    if ParamStr(1) = 'read' then
    begin
      T.Open;
      while not T.EOF do
      begin
        Line := IntToStr(T.RecNo);
        for I := 0 to T.FieldCount - 1 do
          Line := Line + #9 + T.Fields[I].AsString;
        WriteLn(Line);
        T.Next;
      end;
      T.Close;
    end
    else if ParamStr(1) = 'write' then
    begin
      T.TableLevel := StrToIntDef(ParamStr(3), 3);
      T.FieldDefs.Add('ID', ftString, 23);
      T.FieldDefs.Add('LEN', ftFloat);
      T.FieldDefs.Add('CNT', ftInteger);
      T.CreateTable;
      T.Open;
      AddRecord(T, 'first', 12.5, -3);
      AddRecord(T, 'second', 0, 0);
      AddRecord(T, 'third', -0.25, 42);
      T.RecNo := 2;
      T.Delete;
      T.Close;
    end
    else if ParamStr(1) = 'append' then
    begin
      T.Open;
      T.Append;
      T.Fields[0].AsString := ParamStr(3);
      T.Post;
      T.Close;
    end
    else
      Halt(2);
  finally
    T.Free;
  end;
end.
